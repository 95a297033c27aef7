#include "presets/presetlibrary.h"

#include "presets/factorypresets.h"
#include "presets/fileaccess.h"
#include "presets/presetfolders.h"
#include "presets/presetnames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string lowerAscii (std::string text)
{
	for (char& c : text)
		c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
	return text;
}

/** The presets directly in a folder, sorted by name, and its subfolders; nothing when it cannot
    be read. */
void listFolder (const fs::path& folder, std::vector<PresetEntry>& presets, std::vector<fs::path>& subfolders)
{
	std::error_code error;
	fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
	for (; !error && it != fs::directory_iterator (); it.increment (error))
	{
		std::error_code kindError;
		const fs::path& path = it->path ();
		if (it->is_directory (kindError))
			subfolders.push_back (path);
		else if (isPresetFileName (path.filename ().u8string ()) && it->is_regular_file (kindError))
		{
			std::string name = path.filename ().u8string ();
			name.erase (name.size () - std::string (kPresetExtension).size ());
			if (!isFactoryPresetName (name))
				presets.push_back ({name, path.u8string (), -1});
		}
	}
	std::sort (presets.begin (), presets.end (), [] (const PresetEntry& a, const PresetEntry& b) {
		return lowerAscii (a.name) < lowerAscii (b.name);
	});
	std::sort (subfolders.begin (), subfolders.end ());
}

PresetGroup makeGroup (std::string heading, std::vector<PresetEntry> presets)
{
	PresetGroup group {std::move (heading), std::move (presets), 0};
	if (group.entries.size () > PresetLibrary::kMostPerGroup)
	{
		group.notListed = group.entries.size () - PresetLibrary::kMostPerGroup;
		group.entries.resize (PresetLibrary::kMostPerGroup);
	}
	return group;
}

/** True when the folder holds a preset file named as a factory preset. */
bool holdsFactoryFiles (const fs::path& folder)
{
	std::error_code error;
	fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
	for (; !error && it != fs::directory_iterator (); it.increment (error))
	{
		const std::string fileName = it->path ().filename ().u8string ();
		if (isPresetFileName (fileName) &&
		    isFactoryPresetName (fileName.substr (0, fileName.size () - std::string (kPresetExtension).size ())))
			return true;
	}
	return false;
}

} // namespace

bool isFactoryPresetName (const std::string& name)
{
	for (std::size_t i = 0; i < factoryPresetCount (); ++i)
		if (sameFileName (name, factoryPresets ()[i].name))
			return true;
	return false;
}

PresetLibrary::PresetLibrary () : folders (platformPresetFolders ())
{
}

void PresetLibrary::setFolders (std::vector<PresetFolder> newFolders)
{
	folders = std::move (newFolders);
}

void PresetLibrary::scan ()
{
	groups.clear ();
	PresetGroup factory {"Factory", {}, 0};
	for (std::size_t i = 0; i < factoryPresetCount (); ++i)
		factory.entries.push_back ({factoryPresets ()[i].name, {}, static_cast<int> (i)});
	groups.push_back (std::move (factory));
	for (const PresetFolder& folder : folders)
		addFolder (folder);
}

void PresetLibrary::addFolder (const PresetFolder& folder)
{
	std::vector<PresetEntry> presets;
	std::vector<fs::path> subfolders;
	listFolder (fs::u8path (folder.path), presets, subfolders);
	if (!presets.empty ())
		groups.push_back (makeGroup (folder.heading, std::move (presets)));
	std::size_t shown = 0;
	for (const fs::path& subfolder : subfolders)
	{
		std::vector<PresetEntry> inside;
		std::vector<fs::path> deeper;
		listFolder (subfolder, inside, deeper);
		if (inside.empty ())
			continue;
		if (shown++ == kMostSubfolders)
		{
			groups.push_back ({folder.heading + ": more folders not listed", {}, 0});
			break;
		}
		groups.push_back (makeGroup (folder.heading + " / " + subfolder.filename ().u8string (), std::move (inside)));
	}
}

std::string PresetLibrary::saveFolder () const
{
	if (folders.empty ())
		return {};
	const std::string& user = folders.front ().path;
	return holdsFactoryFiles (fs::u8path (user)) ? pathInFolder (user, kSavedSubfolder) : user;
}

std::vector<PresetEntry> PresetLibrary::allEntries () const
{
	std::vector<PresetEntry> all;
	for (const PresetGroup& group : groups)
		all.insert (all.end (), group.entries.begin (), group.entries.end ());
	return all;
}

} // namespace kv
