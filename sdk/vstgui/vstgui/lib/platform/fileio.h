// Whole-file reading and writing by UTF-8 path, the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {

/** The file's bytes, or nothing when it cannot be opened, read, or is larger than maxBytes. */
std::optional<std::vector<uint8_t>> readFile (const std::string& utf8Path, size_t maxBytes);
bool writeFile (const std::string& utf8Path, const std::vector<uint8_t>& bytes);

} // namespace VSTGUI
