/*
 * Turns one musical step into a share of a parameter's normalized range. Linear ranges divide a
 * fixed step by their span; exponential ones divide log ratios.
 */
#include "editor/wheelsteps.h"

#include <cmath>

namespace kv {
namespace {

constexpr double kDecibelStep = 0.5;
constexpr double kPercentStep = 1.0;
// A semitone: twelve notches to the octave.
const double kRatioStep = std::pow (2.0, 1.0 / 12.0);

} // namespace

double wheelStep (const ParamSpec& entry)
{
	const double span = entry.plainMax - entry.plainMin;
	switch (entry.kind)
	{
		case ParamKind::toggle: return 0.0;
		// A range of 20 to 20480 Hz spans ten octaves, so one semitone is (1/12) / 10 = 1/120.
		case ParamKind::exponential: return std::log (kRatioStep) / std::log (entry.plainMax / entry.plainMin);
		case ParamKind::linear:
		{
			// A "%" unit picks the 1-point step, any other unit the 0.5 dB step.
			const bool percent = entry.units[0] == u'%';
			return (percent ? kPercentStep : kDecibelStep) / span;
		}
	}
	return 0.0;
}

} // namespace kv
