/*
 * Keeps the preset menu's groups: the built-in factory presets always first, then the groups a
 * folder scan yields. A scan runs either on the owned worker, started by startScan and handed over
 * through finished under resultLock for collectScan to take on the owner's thread, or on the
 * calling thread through scan. stopScan ends a running worker and drops any result it left; the
 * destructor calls it, so the worker never outlives the library.
 */
#include "presets/presetlibrary.h"

#include "presets/factorypresets.h"
#include "presets/fileaccess.h"
#include "presets/presetnames.h"

#include <filesystem>
#include <system_error>

namespace kv {
namespace {

namespace fs = std::filesystem;

/** True when the folder holds a preset file named as a factory preset. */
bool holdsFactoryFiles (const fs::path& folder)
{
	std::error_code error;
	fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
	for (; !error && it != fs::directory_iterator (); it.increment (error))
	{
		// The name without .vstpreset is compared with the factory names as the file system
		// compares them, so on Windows a differently cased file counts too.
		const std::string fileName = it->path ().filename ().u8string ();
		if (isPresetFileName (fileName) &&
		    isFactoryPresetName (fileName.substr (0, fileName.size () - std::string (kPresetExtension).size ())))
			return true;
	}
	return false;
}

} // namespace

PresetLibrary::PresetLibrary () : folders (platformPresetFolders ())
{
	// The menu offers the factory presets before any scan has run.
	takeGroups ({});
}

PresetLibrary::~PresetLibrary ()
{
	stopScan ();
}

void PresetLibrary::setFolders (std::vector<PresetFolder> newFolders)
{
	folders = std::move (newFolders);
}

void PresetLibrary::startScan ()
{
	if (scanning)
		return;
	// A std::thread must not be assigned while joinable, which would end the program, so a
	// finished worker is joined first.
	if (worker.joinable ())
		worker.join ();
	scanning = true;
	stopRequested = false;
	// The lambda copies folders, so setFolders during a scan does not change what the worker
	// reads; the worker touches the library only through stopRequested and, under the lock,
	// finished.
	worker = std::thread ([this, toRead = folders] {
		PresetScan scan = scanPresetFolders (toRead, stopRequested);
		std::lock_guard<std::mutex> guard (resultLock);
		finished = std::move (scan.groups);
	});
}

bool PresetLibrary::collectScan ()
{
	std::optional<std::vector<PresetGroup>> result;
	{
		std::lock_guard<std::mutex> guard (resultLock);
		// Swapping under the lock empties finished, so each result is taken once.
		result.swap (finished);
	}
	if (!result)
		return false;
	// The worker has handed over its result and is about to end.
	worker.join ();
	scanning = false;
	takeGroups (std::move (*result));
	return true;
}

void PresetLibrary::stopScan ()
{
	// The flag is set before joining so that the worker's loops end at their next check of it
	// instead of reading every folder.
	stopRequested = true;
	if (worker.joinable ())
		worker.join ();
	std::lock_guard<std::mutex> guard (resultLock);
	// A result the worker stored before stopping is dropped, so a later collectScan returns false.
	finished.reset ();
	scanning = false;
}

void PresetLibrary::scan ()
{
	stopScan ();
	// A flag that is never set lets the scan run to its limits on this thread.
	const std::atomic<bool> never {false};
	takeGroups (scanPresetFolders (folders, never).groups);
}

void PresetLibrary::takeGroups (std::vector<PresetGroup> folderGroups)
{
	groups.clear ();
	// Factory entries carry no path and their index in the table, while file entries carry a path
	// and index -1.
	PresetGroup factory {kFactoryHeading, {}, 0};
	for (std::size_t i = 0; i < factoryPresetCount (); ++i)
		factory.entries.push_back ({factoryPresets ()[i].name, {}, static_cast<int> (i)});
	groups.push_back (std::move (factory));
	for (PresetGroup& group : folderGroups)
		groups.push_back (std::move (group));
}

std::string PresetLibrary::saveFolder () const
{
	if (folders.empty ())
		return {};
	const std::string& user = folders.front ().path;
	// The user folder is listed on the calling thread to decide: a user folder holding one
	// factory-named file gives its User subfolder, one without gives the folder itself.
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
