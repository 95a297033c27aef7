#include "presets/presetlibrary.h"

#include "presets/factorypresets.h"

namespace kv {

PresetLibrary::PresetLibrary () : folders (platformPresetFolders ())
{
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
	if (worker.joinable ())
		worker.join ();
	scanning = true;
	stopRequested = false;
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
	stopRequested = true;
	if (worker.joinable ())
		worker.join ();
	std::lock_guard<std::mutex> guard (resultLock);
	finished.reset ();
	scanning = false;
}

void PresetLibrary::scan ()
{
	stopScan ();
	const std::atomic<bool> never {false};
	takeGroups (scanPresetFolders (folders, never).groups);
}

void PresetLibrary::takeGroups (std::vector<PresetGroup> folderGroups)
{
	groups.clear ();
	PresetGroup factory {"Factory", {}, 0};
	for (std::size_t i = 0; i < factoryPresetCount (); ++i)
		factory.entries.push_back ({factoryPresets ()[i].name, {}, static_cast<int> (i)});
	groups.push_back (std::move (factory));
	for (PresetGroup& group : folderGroups)
		groups.push_back (std::move (group));
}

std::vector<PresetEntry> PresetLibrary::allEntries () const
{
	std::vector<PresetEntry> all;
	for (const PresetGroup& group : groups)
		all.insert (all.end (), group.entries.begin (), group.entries.end ());
	return all;
}

} // namespace kv
