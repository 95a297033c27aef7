#include "pngfile.h"

// Local to this file, so that a program that also links another copy of the writer links.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(_WIN32)
#define STBIW_WINDOWS_UTF8
#endif
#include <stb/stb_image_write.h>

namespace kvhost {

bool writePNG (const std::string& utf8Path, int width, int height, const std::vector<uint8_t>& rgba)
{
	if (width <= 0 || height <= 0 || rgba.size () != static_cast<size_t> (width) * static_cast<size_t> (height) * 4)
		return false;
	return stbi_write_png (utf8Path.c_str (), width, height, 4, rgba.data (), width * 4) != 0;
}

} // namespace kvhost
