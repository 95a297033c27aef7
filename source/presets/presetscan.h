// Reading the preset folders, made safe for folders that other programs, other users and shared
// or network drives fill: only files up to kMaxPresetFileBytes are read, and each is checked whole
// before it is listed; subfolders down to kDeepestLevel, a folder reached again through a link is
// not listed twice, at most kMostFilesRead files are read in all, and whatever cannot be read is
// skipped. A stop request ends the scan between two entries.
#pragma once

#include "presets/presetfolders.h"

#include <atomic>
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
	/** Files beyond kMostPerGroup that the group leaves out (not read). */
	std::size_t notListed = 0;
};

/** True when a file of this name (without extension) stands for a factory preset: the name is
    one of the table's as this platform's file system compares names. */
bool isFactoryPresetName (const std::string& name);

struct PresetScanLimits
{
	/** A menu stays usable: a group lists at most this many presets, a folder at most this
	    many subfolders as groups. */
	static constexpr std::size_t kMostPerGroup = 200;
	static constexpr std::size_t kMostSubfolders = 32;
	/** Subfolders below a preset folder that are listed: a/b/c/d, not deeper. */
	static constexpr int kDeepestLevel = 4;
	/** Files read (and checked) in one scan. */
	static constexpr std::size_t kMostFilesRead = 5000;
};

struct PresetScan
{
	std::vector<PresetGroup> groups;
	/** Files opened and read, for the limits' sake. */
	std::size_t filesRead = 0;
};

/** The folders' presets in menu order, each folder's own files first, then its subfolders as
    groups of their own. Files named as factory presets are left out (listed as factory). */
PresetScan scanPresetFolders (const std::vector<PresetFolder>& folders, const std::atomic<bool>& stop);

} // namespace kv
