// The response display's axes: a logarithmic frequency axis and a linear decibel axis over a
// plot rectangle, and the conversions between positions (view units) and values. Plain numbers
// only, so that everything drawn over the plot (curves, handles, a spectrum) shares one mapping.
#pragma once

#include <algorithm>
#include <cmath>

namespace kv {

struct ResponseAxes
{
	static constexpr double kLowestHz = 20.0;
	static constexpr double kHighestHz = 20000.0;
	static constexpr double kDbSpan = 18.0;  // the plot shows -kDbSpan to +kDbSpan
	/** Below this share of the Nyquist frequency the axis ends when 20 kHz lies beyond it. */
	static constexpr double kNyquistShare = 0.995;

	/** Grid frequencies and decibels; lines outside the axis are not drawn. */
	static constexpr double kGridHz[] = {20.0,   50.0,   100.0,  200.0,   500.0,
	                                     1000.0, 2000.0, 5000.0, 10000.0, 20000.0};
	static constexpr double kGridDbStep = 6.0;

	double left = 0.0;
	double top = 0.0;
	double right = 1.0;
	double bottom = 1.0;
	double lowHz = kLowestHz;
	double highHz = kHighestHz;

	/** Axes over the plot rectangle for a sample rate: 20 Hz to 20 kHz, or to just below the
	    Nyquist frequency when that is lower. */
	static ResponseAxes forPlot (double left, double top, double right, double bottom,
	                             double sampleRate)
	{
		ResponseAxes axes;
		axes.left = left;
		axes.top = top;
		axes.right = std::max (right, left + 1.0);
		axes.bottom = std::max (bottom, top + 1.0);
		axes.highHz = std::max (std::min (kHighestHz, 0.5 * sampleRate * kNyquistShare), 2.0 * kLowestHz);
		return axes;
	}

	double width () const { return right - left; }
	double height () const { return bottom - top; }

	double xForHz (double hz) const
	{
		return left + width () * std::log (hz / lowHz) / std::log (highHz / lowHz);
	}
	double hzForX (double x) const
	{
		return lowHz * std::exp ((x - left) / width () * std::log (highHz / lowHz));
	}
	double yForDb (double db) const { return top + height () * (0.5 - db / (2.0 * kDbSpan)); }
	double dbForY (double y) const { return (0.5 - (y - top) / height ()) * 2.0 * kDbSpan; }

	/** The frequency of a column of whole units, at its centre: column 0 spans left to left + 1. */
	double hzForColumn (int column) const { return hzForX (left + column + 0.5); }
	int columnCount () const { return static_cast<int> (std::floor (width ())); }
};

} // namespace kv
