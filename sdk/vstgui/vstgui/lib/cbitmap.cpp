/*
 * Turns a PNG file into a shared bitmap, or null when the read fails or the decode yields no width
 * or height.
 */
#include "vstgui/lib/cbitmap.h"

#include "vstgui/lib/platform/fileio.h"

namespace VSTGUI {

std::shared_ptr<CBitmap> CBitmap::load (const std::string& utf8Path)
{
	// 64 << 20 is 67,108,864 bytes, so a file of 64 MiB or more is refused.
	constexpr size_t kMaxImageFileBytes = 64u << 20;
	auto bytes = readFile (utf8Path, kMaxImageFileBytes);
	if (!bytes)
		return nullptr;
	PixelBuffer image = PixelBuffer::decodePNG (bytes->data (), bytes->size ());
	if (image.getWidth () == 0 || image.getHeight () == 0)
		return nullptr;
	return std::make_shared<CBitmap> (std::move (image));
}

} // namespace VSTGUI
