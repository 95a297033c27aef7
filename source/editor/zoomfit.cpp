/*
 * Picks the zoom the editor window can take. That is the wanted zoom when the scaled window plus
 * the host's allowance fits the work area; otherwise it searches the offered factors from the
 * largest down.
 */
#include "editor/zoomfit.h"

#include "editor/zoomsettings.h"

#include <algorithm>

namespace kv {
namespace {

bool fits (double zoom, PixelSize unzoomed, PixelSize workArea)
{
	return unzoomed.width * zoom + kHostWindowAllowance.width <= workArea.width &&
	       unzoomed.height * zoom + kHostWindowAllowance.height <= workArea.height;
}

} // namespace

double fittingZoom (double wanted, PixelSize unzoomed, std::optional<PixelSize> workArea)
{
	if (!workArea || fits (wanted, unzoomed, *workArea))
		return wanted;
	// Going in reverse finds the largest smaller factor first. With wanted 2.0 and room for only
	// 1.25, it tries 1.5 and then returns 1.25.
	for (auto factor = kZoomFactors.rbegin (); factor != kZoomFactors.rend (); ++factor)
		if (*factor < wanted && fits (*factor, unzoomed, *workArea))
			return *factor;
	// When nothing fits, the smallest offered factor is returned, or wanted if that is lower
	// still.
	return std::min (wanted, kZoomFactors.front ());
}

} // namespace kv
