/*
 * Reads the steady clock in seconds and decides when the live spectrum takes a frame: looks keep
 * to a grid a thirtieth of a second apart, and level changes under one pixel are ignored.
 */
#include "editor/analyzerpacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kv {

double AnalyzerPacing::steadySeconds ()
{
	return std::chrono::duration<double> (std::chrono::steady_clock::now ().time_since_epoch ()).count ();
}

bool AnalyzerPacing::shouldLook (double now, bool windowShown)
{
	if (!windowShown)
		return false;
	constexpr double period = 1.0 / kMaxFramesPerSecond;
	// A clock that went back (a new time base) restarts the pacing rather than stalling it.
	if (looked && now < nextLook && nextLook - now <= period)
		return false;
	// With nextLook at 1.0, a look at 1.01 keeps the grid (next 1.0333); one at 1.2, a period or
	// more late, restarts it from now (next 1.2333).
	const bool onGrid = looked && now >= nextLook && now - nextLook < period;
	nextLook = (onGrid ? nextLook : now) + period;
	looked = true;
	return true;
}

bool AnalyzerPacing::changedVisibly (const float* shown, const float* next, size_t count, double dbPerPixel,
                                     double lowestDb, double highestDb)
{
	for (size_t i = 0; i < count; ++i)
	{
		const double before = std::clamp (double (shown[i]), lowestDb, highestDb);
		const double after = std::clamp (double (next[i]), lowestDb, highestDb);
		// The first value that moves a pixel or more decides; the rest are not checked.
		if (std::abs (after - before) >= dbPerPixel)
			return true;
	}
	return false;
}

} // namespace kv
