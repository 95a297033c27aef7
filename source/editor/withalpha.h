// A colour of the style at another opacity, for the editor's views that dim or veil what they draw.
#pragma once

#include "vstgui/lib/ccolor.h"

#include <cstdint>

namespace kv {

inline VSTGUI::CColor withAlpha (VSTGUI::CColor color, uint8_t alpha)
{
	color.alpha = alpha;
	return color;
}

} // namespace kv
