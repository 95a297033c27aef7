// Preset names typed by the user, made into file names that are safe on every platform's file
// system: no path separators or characters Windows refuses, no control characters, no leading
// or trailing dots and spaces, no device names (CON, NUL, COM1, ...), at most kMaxNameBytes.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

constexpr std::size_t kMaxNameBytes = 100;
constexpr const char* kPresetExtension = ".vstpreset";

/** The name as a file name without extension (UTF-8); empty when nothing usable is left.
    cut, where given, tells whether the name was cut to kMaxNameBytes. */
std::string safePresetName (const std::string& typedUtf8, bool* cut = nullptr);

/** True when the file name ends in .vstpreset (any case). */
bool isPresetFileName (const std::string& fileName);

} // namespace kv
