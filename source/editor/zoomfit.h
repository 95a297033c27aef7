// Which zoom the editor opens at: the one asked for (the host's content scale, the user's
// choice or the display's default) as long as the window fits the screen, else the largest
// offered zoom that does.
#pragma once

#include <optional>

namespace kv {

struct PixelSize
{
	double width {0.};
	double height {0.};
};

/** Room that a host's window takes around the editor (its title bar, frame and a toolbar of
    its own), in screen pixels. */
constexpr PixelSize kHostWindowAllowance {16., 96.};

/** wanted when the editor at that zoom (unzoomed size times the zoom) plus the host's
    allowance fits the work area, else the largest of kZoomFactors below wanted that fits, else
    the smallest of them (or wanted when smaller still). Without a work area (no screen known),
    wanted. */
double fittingZoom (double wanted, PixelSize unzoomed, std::optional<PixelSize> workArea);

} // namespace kv
