// A 32-bit pixel image: 0xAARRGGBB words with straight alpha, rows top to bottom.
#pragma once

#include "vstgui/lib/ccolor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {

class PixelBuffer
{
public:
	PixelBuffer (int width = 0, int height = 0, uint32_t fill = 0) { resize (width, height, fill); }

	void resize (int width, int height, uint32_t fill = 0);
	int getWidth () const { return width; }
	int getHeight () const { return height; }
	uint32_t* row (int y) { return pixels.data () + static_cast<size_t> (y) * static_cast<size_t> (width); }
	const uint32_t* row (int y) const
	{
		return pixels.data () + static_cast<size_t> (y) * static_cast<size_t> (width);
	}
	uint32_t getPixel (int x, int y) const { return row (y)[x]; }
	const std::vector<uint32_t>& data () const { return pixels; }

	static uint32_t pack (const CColor& c)
	{
		return (uint32_t (c.alpha) << 24) | (uint32_t (c.red) << 16) | (uint32_t (c.green) << 8) | c.blue;
	}
	static CColor unpack (uint32_t p)
	{
		return {uint8_t (p >> 16), uint8_t (p >> 8), uint8_t (p), uint8_t (p >> 24)};
	}
	/** Lays the colour over the pixel with its alpha scaled by coverage (0 to 1). */
	static void blend (uint32_t& pixel, const CColor& color, float coverage);

	/** Writes the image as a PNG file (RGBA, 8 bits per channel). */
	bool writePNG (const std::string& utf8Path) const;
	/** Reads a PNG image from memory; an empty buffer when the data is not a usable PNG. */
	static PixelBuffer decodePNG (const uint8_t* data, size_t size);

private:
	int width {0};
	int height {0};
	std::vector<uint32_t> pixels;
};

} // namespace VSTGUI
