// When the live spectrum takes a new frame: at most kMaxFramesPerSecond, none while the window is
// hidden, and none whose levels differ from those on screen by less than one pixel of the scale.
// The clock is the caller's (seconds on any steady clock), so that the pacing is the same in a
// window, headless and in a test.
#pragma once

#include <cstddef>

namespace kv {

class AnalyzerPacing
{
public:
	static constexpr double kMaxFramesPerSecond = 30.0;

	/** Seconds on the steady clock: the pacing's clock in a window. */
	static double steadySeconds ();

	/** Whether to look at the newest analysis now; true counts as a look. Looks keep to a grid
	    of frame times (a timer tick a little early waits for the next, one a little late keeps
	    the grid, so that a 60 Hz timer looks on every other tick); after a pause the grid starts
	    again from the look. Never while the window is hidden. */
	bool shouldLook (double now, bool windowShown);

	/** Whether levels moved far enough to show: some value differs from the shown one by at
	    least dbPerPixel, each clamped to the scale [lowestDb, highestDb] first (levels beyond the
	    plot draw alike). */
	static bool changedVisibly (const float* shown, const float* next, size_t count, double dbPerPixel,
	                            double lowestDb, double highestDb);

private:
	bool looked = false;
	double nextLook = 0.0;
};

} // namespace kv
