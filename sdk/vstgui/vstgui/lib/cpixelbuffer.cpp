/*
 * Resizes, blends and converts 0xAARRGGBB pixels to and from PNG through stb_image and
 * stb_image_write. In both directions the pixels go through four bytes each, in RGBA order.
 * Writing encodes into memory first and then hands the bytes to writeFile.
 */
#include "vstgui/lib/cpixelbuffer.h"

#include "vstgui/lib/platform/fileio.h"

#include <algorithm>

// The image decoder only ever sees PNG data, and refuses images larger than any editor needs.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace VSTGUI {

void PixelBuffer::resize (int newWidth, int newHeight, uint32_t fill)
{
	// Negative sizes become 0, which gives an empty buffer.
	width = std::max (0, newWidth);
	height = std::max (0, newHeight);
	// The product is formed in size_t, so large sizes cannot overflow int.
	pixels.assign (static_cast<size_t> (width) * static_cast<size_t> (height), fill);
}

void PixelBuffer::blend (uint32_t& pixel, const CColor& color, float coverage)
{
	// Coverage outside 0 to 1 is clamped; a transparent colour or zero coverage leaves the pixel
	// as it was.
	const float srcA = (color.alpha / 255.f) * std::clamp (coverage, 0.f, 1.f);
	if (srcA <= 0.f)
		return;
	const CColor dst = unpack (pixel);
	const float dstA = dst.alpha / 255.f;
	// Straight-alpha "over" compositing: a source alpha of 0.5 over an opaque pixel gives 0.5 + 1
	// × 0.5 = 1.
	const float outA = srcA + dstA * (1.f - srcA);
	// Over an opaque pixel outA mostly comes out exactly 1, and a division by 1 changes nothing:
	// leaving it out then gives the very same levels, sooner.
	const bool whole = outA == 1.f;
	auto mix = [&] (uint8_t s, uint8_t d) {
		const float sum = s * srcA + d * dstA * (1.f - srcA);
		const float value = whole ? sum : sum / outA;
		// Worked example: red 255 at srcA 0.5 over an opaque red 0 gives a sum of 127.5, and 127.5
		// + 0.5 truncates to 128.
		return static_cast<uint8_t> (std::min (255.f, value + 0.5f));
	};
	pixel = pack ({mix (color.red, dst.red), mix (color.green, dst.green), mix (color.blue, dst.blue),
	               static_cast<uint8_t> (std::min (255.f, outA * 255.f + 0.5f))});
}

bool PixelBuffer::writePNG (const std::string& utf8Path) const
{
	if (width <= 0 || height <= 0)
		return false;
	std::vector<uint8_t> rgba (pixels.size () * 4);
	for (size_t i = 0; i < pixels.size (); ++i)
	{
		const CColor c = unpack (pixels[i]);
		rgba[i * 4 + 0] = c.red;
		rgba[i * 4 + 1] = c.green;
		rgba[i * 4 + 2] = c.blue;
		rgba[i * 4 + 3] = c.alpha;
	}
	std::vector<uint8_t> encoded;
	auto append = [] (void* context, void* data, int size) {
		auto* out = static_cast<std::vector<uint8_t>*> (context);
		const auto* bytes = static_cast<const uint8_t*> (data);
		out->insert (out->end (), bytes, bytes + size);
	};
	// Rows are width × 4 bytes apart. stb returns 0 when it fails, and then no file is written.
	if (stbi_write_png_to_func (append, &encoded, width, height, 4, rgba.data (), width * 4) == 0)
		return false;
	return writeFile (utf8Path, encoded);
}

PixelBuffer PixelBuffer::decodePNG (const uint8_t* data, size_t size)
{
	PixelBuffer image;
	// stb takes the length as an int, so larger inputs are turned away before the cast.
	if (!data || size == 0 || size > static_cast<size_t> (INT32_MAX))
		return image;
	int w = 0;
	int h = 0;
	int channels = 0;
	// Asking for 4 channels makes a grey or RGB PNG still come out as four bytes per pixel.
	stbi_uc* rgba = stbi_load_from_memory (data, static_cast<int> (size), &w, &h, &channels, 4);
	if (!rgba)
		return image;
	image.resize (w, h);
	for (size_t i = 0; i < image.pixels.size (); ++i)
		image.pixels[i] = pack ({rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]});
	stbi_image_free (rgba);
	return image;
}

} // namespace VSTGUI
