// A colour with straight (not premultiplied) alpha, 8 bits per channel.
#pragma once

#include <cstdint>

namespace VSTGUI {

// Each channel runs from 0 to 255, and an alpha of 255 is opaque.
struct CColor
{
	// With no arguments the colour is opaque white.
	constexpr CColor (uint8_t red = 255, uint8_t green = 255, uint8_t blue = 255, uint8_t alpha = 255)
	: red (red), green (green), blue (blue), alpha (alpha)
	{
	}

	// All four channels count, so two transparent colours with different red, green or blue are
	// unequal.
	constexpr bool operator== (const CColor& o) const
	{
		return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
	}
	constexpr bool operator!= (const CColor& o) const { return !(*this == o); }

	uint8_t red;
	uint8_t green;
	uint8_t blue;
	uint8_t alpha;
};

// This transparent colour is white with alpha 0, so it equals only transparent colours that are
// also white.
constexpr CColor kTransparentCColor {255, 255, 255, 0};
constexpr CColor kBlackCColor {0, 0, 0, 255};
constexpr CColor kWhiteCColor {255, 255, 255, 255};
// Grey uses 127 in each channel, just under half of 255.
constexpr CColor kGreyCColor {127, 127, 127, 255};
constexpr CColor kRedCColor {255, 0, 0, 255};
constexpr CColor kGreenCColor {0, 255, 0, 255};
constexpr CColor kBlueCColor {0, 0, 255, 255};

} // namespace VSTGUI
