// Screenshots are saved as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvhost {

/** Writes width x height pixels of 8-bit R, G, B, A, rows top to bottom. */
bool writePNG (const std::string& utf8Path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace kvhost
