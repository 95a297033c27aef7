// The presets the preset bar offers, in groups under headings: the factory presets built in,
// then each preset folder's presets, a subfolder's as a group of their own (presetscan.h); a
// file named as a factory preset (as the file system compares names) is listed once, as the
// factory one. The folders are read by a worker thread the library owns, so a slow, huge or
// hostile folder never holds up the thread that asks: the factory presets are there at once,
// the folders' presets once the worker has read them and the owner has collected them.
#pragma once

#include "presets/presetfolders.h"
#include "presets/presetscan.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kv {

class PresetLibrary
{
public:
	static constexpr std::size_t kMostPerGroup = PresetScanLimits::kMostPerGroup;

	PresetLibrary ();
	/** Stops and joins a running scan. */
	~PresetLibrary ();
	PresetLibrary (const PresetLibrary&) = delete;
	PresetLibrary& operator= (const PresetLibrary&) = delete;

	/** The folders to read, the user's first. */
	void setFolders (std::vector<PresetFolder> folders);
	const std::vector<PresetFolder>& getFolders () const { return folders; }
	/** Where "Save as" writes: the user's folder, or its subfolder kSavedSubfolder where the
	    user's folder holds factory preset files (the installers put them there), so that a save
	    never replaces one. Empty without a user folder. The folder is read for this. */
	std::string saveFolder () const;
	static constexpr const char* kSavedSubfolder = "User";
	/** The heading of the built-in presets' group, the first. */
	static constexpr const char* kFactoryHeading = "Factory";

	/** Starts reading the folders on the worker, unless a scan is running already. */
	void startScan ();
	/** True from startScan until collectScan has taken the scan's result. */
	bool isScanning () const { return scanning; }
	/** Takes a finished scan's groups; true when it did (the groups changed). Never waits. */
	bool collectScan ();
	/** Asks a running scan to stop and joins the worker (the controller's terminate). */
	void stopScan ();

	/** Reads the folders on the calling thread (for tools and tests). */
	void scan ();

	const std::vector<PresetGroup>& getGroups () const { return groups; }
	/** Every listed preset in menu order. */
	std::vector<PresetEntry> allEntries () const;

private:
	void takeGroups (std::vector<PresetGroup> folderGroups);

	std::vector<PresetFolder> folders;
	std::vector<PresetGroup> groups;
	bool scanning = false;

	std::thread worker;
	std::atomic<bool> stopRequested {false};
	std::mutex resultLock;
	std::optional<std::vector<PresetGroup>> finished;  // under resultLock
};

} // namespace kv
