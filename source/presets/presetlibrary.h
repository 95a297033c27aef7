// The presets the preset bar offers, in groups under headings: the factory presets built in,
// then each preset folder's files, a subfolder's files as a group of their own. A file named as
// a factory preset (as the file system compares names) is listed once, as the factory one.
// Folders are read only by scan() and saveFolder(); an unreadable folder is left out and a file
// is only read when it is loaded.
#pragma once

#include "presets/presetfolders.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kv {

struct PresetEntry
{
	std::string name;
	std::string path;       // empty for a factory preset
	int factoryIndex = -1;  // the factory table's index, -1 for a file
};

struct PresetGroup
{
	std::string heading;
	std::vector<PresetEntry> entries;
	/** Files beyond kMostPerGroup that the group leaves out. */
	std::size_t notListed = 0;
};

/** True when a file of this name (without extension) stands for a factory preset: the name is
    one of the table's as this platform's file system compares names. */
bool isFactoryPresetName (const std::string& name);

class PresetLibrary
{
public:
	/** A menu stays usable: a group lists at most this many presets and a folder at most
	    kMostSubfolders subfolders; the rest are counted, not listed. */
	static constexpr std::size_t kMostPerGroup = 200;
	static constexpr std::size_t kMostSubfolders = 32;

	PresetLibrary ();
	/** The folders to read, the user's first. */
	void setFolders (std::vector<PresetFolder> folders);
	const std::vector<PresetFolder>& getFolders () const { return folders; }
	/** Where "Save as" writes: the user's folder, or its subfolder kSavedSubfolder where the
	    user's folder holds factory preset files (the installers put them there), so that a save
	    never replaces one. Empty without a user folder. The folder is read for this. */
	std::string saveFolder () const;
	static constexpr const char* kSavedSubfolder = "User";

	/** Reads the folders again. */
	void scan ();
	const std::vector<PresetGroup>& getGroups () const { return groups; }
	/** Every listed preset in menu order. */
	std::vector<PresetEntry> allEntries () const;

private:
	void addFolder (const PresetFolder& folder);
	std::vector<PresetFolder> folders;
	std::vector<PresetGroup> groups;
};

} // namespace kv
