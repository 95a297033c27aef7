// Where presets live: the folders hosts look in and the install script fills, for the vendor and
// product names the plug-in shows hosts. Linux: ~/.vst3/presets/<vendor>/<name>/ (the user's),
// /usr/local/share/vst3/presets/... and /usr/share/vst3/presets/...; Windows: the user's
// Documents\VST3 Presets\<vendor>\<name>\ and %PROGRAMDATA%\VST3 Presets\<vendor>\<name>\.
#pragma once

#include <string>
#include <vector>

namespace kv {

struct PresetFolder
{
	std::string path;     // UTF-8, no trailing separator
	std::string heading;  // what the preset menu shows above its presets
};

/** The folders in menu order, the user's first (where "Save as" writes); empty paths are left
    out (no home folder known). */
std::vector<PresetFolder> platformPresetFolders ();

/** Linux: the folders for a home folder (empty: none) and the two system prefixes. */
std::vector<PresetFolder> linuxPresetFolders (const std::string& home);
/** Windows: the folders in the user's Documents and in ProgramData, as Windows names those
    (empty: left out). */
std::vector<PresetFolder> windowsPresetFolders (const std::string& documents, const std::string& programData);

#if defined(_WIN32)
/** The user's roaming application data folder (UTF-8), where per-user settings live; empty when
    Windows names none. */
std::string roamingAppDataFolder ();
#endif

/** The file name's path in the folder. */
std::string pathInFolder (const std::string& folder, const std::string& fileName);

} // namespace kv
