// The plain ranges of the parameters: what the controller shows and converts typed values
// with, and what the engine maps normalized values to. Both sides read these numbers.
#pragma once

#include "engine/plugparams.h"

namespace kv {

/** plain = min + normalized * (max - min). */
struct LinearRange
{
	double min;
	double max;
	constexpr double span () const { return max - min; }
	/** The engine's mapping, which everything that must agree with it uses. */
	constexpr double plain (double normalized) const { return normalized * span () + min; }
	constexpr double normalized (double plainValue) const { return (plainValue - min) / span (); }
};

/** plain = min * exp(normalized * lnSpan). */
struct ExponentialRange
{
	double min;
	double max;
	// ln(max / min) as the engine multiplies with it; a decimal literal, so the mapping is the
	// same bit for bit on every compiler and platform (a test holds it to the computed ratio).
	double lnSpan;
};

constexpr LinearRange kBandGainRangeDb {-16.0, 16.0};
constexpr LinearRange kLevelRangeDb {-36.0, 12.0};
constexpr LinearRange kRangeScalePercent {0.0, 100.0};

constexpr ExponentialRange kLowShelfFrequencyRange {20.0, 2000.0, 4.605170185988092};
constexpr ExponentialRange kPeakingFrequencyRange {40.0, 16000.0, 5.991464547107982};
constexpr ExponentialRange kHighShelfFrequencyRange {500.0, 18000.0, 3.58351893845611};
constexpr ExponentialRange kQRange {1.0, 10.0, 2.302585092994046};

/** The frequency range of band 0 (the low shelf) to kNumBands - 1 (the high shelf). */
constexpr const ExponentialRange& bandFrequencyRange (int band)
{
	return band == 0 ? kLowShelfFrequencyRange
	                 : band == kNumBands - 1 ? kHighShelfFrequencyRange : kPeakingFrequencyRange;
}

} // namespace kv
