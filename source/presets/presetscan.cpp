/*
 * Scans preset folders into menu groups: each folder and its subfolders, depth first, give one
 * group per folder that has presets, within the limits of PresetScanLimits. FolderScan holds what
 * all folders of one scan share: the result with its count of files read, and the canonical paths
 * visited, so that links cannot list a folder twice or loop. A candidate file is read in full and
 * listed only when readPresetFile accepts it, and the stop flag is checked throughout so the scan
 * can end early.
 */
#include "presets/presetscan.h"

#include "presets/factorypresets.h"
#include "presets/fileaccess.h"
#include "presets/presetfile.h"
#include "presets/presetnames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Limits = PresetScanLimits;

std::string lowerAscii (std::string text)
{
	// Used only as a sort key, so preset names sort regardless of ASCII case.
	for (char& c : text)
		c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
	return text;
}

struct Candidate
{
	std::string name;
	fs::path path;
};

/** What a folder holds directly: regular files named as presets and small enough to be one,
    and subfolders, each sorted by name. Nothing when the folder cannot be read. */
void listFolder (const fs::path& folder, std::vector<Candidate>& files, std::vector<fs::path>& subfolders,
                 const std::atomic<bool>& stop)
{
	std::error_code error;
	fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
	// The loop ends at the first iteration error, keeping what was listed before it.
	for (; !error && it != fs::directory_iterator () && !stop; it.increment (error))
	{
		std::error_code kindError;
		const fs::path& path = it->path ();
		const std::string fileName = path.filename ().u8string ();
		// is_directory follows links, so a link to a folder is listed as a subfolder; firstVisit
		// later skips one already seen.
		if (it->is_directory (kindError))
			subfolders.push_back (path);
		else if (isPresetFileName (fileName) && it->is_regular_file (kindError) &&
		         it->file_size (kindError) <= kMaxPresetFileBytes && !kindError)
		{
			// Factory-named files are skipped so that such a name is listed once, as the factory
			// preset.
			const std::string name = fileName.substr (0, fileName.size () - std::string (kPresetExtension).size ());
			if (!isFactoryPresetName (name))
				files.push_back ({name, path});
		}
	}
	// Sorting by lowercased names puts Bass before bright; std::sort keeps no fixed order between
	// names that differ only in case.
	std::sort (files.begin (), files.end (),
	           [] (const Candidate& a, const Candidate& b) { return lowerAscii (a.name) < lowerAscii (b.name); });
	std::sort (subfolders.begin (), subfolders.end ());
}

class FolderScan
{
public:
	explicit FolderScan (const std::atomic<bool>& stop) : stop (stop) {}

	void addFolder (const PresetFolder& folder)
	{
		// groupsHere is counted per top folder, so each one gets its own kMostSubfolders.
		std::size_t groupsHere = 0;
		addLevel (fs::u8path (folder.path), folder.heading, 0, groupsHere, folder.heading);
	}

	PresetScan result;

private:
	/** The folder's presets as one group, then its subfolders', depth first. */
	void addLevel (const fs::path& path, const std::string& heading, int level, std::size_t& groupsHere,
	               const std::string& topHeading)
	{
		// Once groupsHere is past the limit, every later call returns at once, which ends the walk
		// after the note below.
		if (stop || groupsHere > Limits::kMostSubfolders || !firstVisit (path))
			return;
		std::vector<Candidate> files;
		std::vector<fs::path> subfolders;
		listFolder (path, files, subfolders, stop);
		PresetGroup group = readGroup (heading, files);
		// A folder without listed or countable presets gives no group, but its subfolders are
		// still walked.
		if (!group.entries.empty () || group.notListed > 0)
		{
			// The top folder's group is not counted: were the limit 3, the fourth subfolder with
			// presets gets the note instead of its group and groupsHere becomes 4.
			if (level > 0 && groupsHere++ == Limits::kMostSubfolders)
			{
				result.groups.push_back ({topHeading + ": more folders not listed", {}, 0});
				return;
			}
			result.groups.push_back (std::move (group));
		}
		// Level 0 is the folder given; subfolders below kDeepestLevel are not entered.
		if (level == Limits::kDeepestLevel)
			return;
		for (const fs::path& subfolder : subfolders)
			addLevel (subfolder, heading + " / " + subfolder.filename ().u8string (), level + 1, groupsHere, topHeading);
	}

	/** False when the folder, perhaps reached through a link, was listed already. */
	bool firstVisit (const fs::path& path)
	{
		std::error_code error;
		const fs::path real = fs::canonical (path, error);
		// A folder whose canonical path cannot be found, such as a missing folder or a broken
		// link, is not listed at all.
		return !error && visited.insert (real).second;
	}

	/** Reads the files in name order until the group is full or the scan's reads are spent;
	    those left are counted, not read. */
	PresetGroup readGroup (const std::string& heading, const std::vector<Candidate>& files)
	{
		PresetGroup group {heading, {}, 0};
		std::size_t next = 0;
		for (; next < files.size () && group.entries.size () < Limits::kMostPerGroup; ++next)
		{
			// filesRead is shared by every folder, so once kMostFilesRead files are read, later
			// groups list nothing and count all their files as not listed.
			if (stop || result.filesRead == Limits::kMostFilesRead)
				break;
			++result.filesRead;
			// Each file is read in full to prove it loads; a refused one uses up a read but gives
			// no entry.
			if (readPresetFile (files[next].path.u8string ()).ok)
				group.entries.push_back ({files[next].name, files[next].path.u8string (), -1});
		}
		// Counts the files not tried, not those refused: were the group limit 3, five valid files
		// give three entries and notListed 2.
		group.notListed = files.size () - next;
		return group;
	}

	const std::atomic<bool>& stop;
	std::set<fs::path> visited;
};

} // namespace

bool isFactoryPresetName (const std::string& name)
{
	// Compares as the file system does, so on Windows case is ignored.
	for (std::size_t i = 0; i < factoryPresetCount (); ++i)
		if (sameFileName (name, factoryPresets ()[i].name))
			return true;
	return false;
}

PresetScan scanPresetFolders (const std::vector<PresetFolder>& folders, const std::atomic<bool>& stop)
{
	FolderScan scan (stop);
	for (const PresetFolder& folder : folders)
		scan.addFolder (folder);
	// Moving the result out of the local scan saves copying its groups.
	return std::move (scan.result);
}

} // namespace kv
