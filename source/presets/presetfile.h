// Reading and writing kv QUILL's .vstpreset files with the SDK's PresetFile: the processor's
// class identifier and its component state (the 260-byte state stream).
#pragma once

#include "engine/plugparams.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kv {

/** A kv QUILL preset is a few hundred bytes; a file larger than this is not read. */
constexpr std::size_t kMaxPresetFileBytes = 64 * 1024;

struct PresetReading
{
	bool ok = false;
	PlugParams record;
	/** Why the file was refused, in words for the preset bar. */
	std::string reason;
};

/** Reads a preset from a file's bytes: refused unless it is a preset file whose chunks lie
    apart inside it, of this processor's class, whose component state is exactly one whole
    state stream. */
PresetReading readPresetBytes (const std::vector<char>& bytes);
/** The same from a file (UTF-8 path); an unreadable or oversized file is refused. */
PresetReading readPresetFile (const std::string& utf8Path);

/** The bytes of a .vstpreset holding the record as component state. */
std::vector<char> presetBytes (const PlugParams& record);

/** Writes the preset file under a temporary name in the same folder and then renames it over
    the path, so that the path holds the old file or the new one, whole. betweenWriteAndRename
    runs after the temporary file is complete (the tests stop there). False with a reason when
    the file could not be written (the old file stays). */
bool writePresetFile (const std::string& utf8Path, const PlugParams& record, std::string& reason,
                      const std::function<void ()>& betweenWriteAndRename = {});

} // namespace kv
