// From normalized parameter values to band settings, coefficient sets and the level target.
// Every run recomputes everything from params.
#include "engine/eqengine.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// ln of (upper bound / lower bound) of each exponential range, used as written.
constexpr double kLnLowShelfSpan = 4.605170185988092;   // 20 to 2000 Hz
constexpr double kLnPeakingSpan = 5.991464547107982;    // 40 to 16000 Hz
constexpr double kLnHighShelfSpan = 3.58351893845611;   // 500 to 18000 Hz
constexpr double kLnQSpan = 2.302585092994046;          // Q 1 to 10
constexpr double kSmallestRangeFactor = 0.01;

/** A normalized value as the mappings read it: a state stream or a host may deliver values
    outside 0..1 or NaN, which would give out-of-range frequencies and unstable or NaN filters. */
double usable (double normalized, double fallback)
{
	if (std::isnan (normalized))
		return fallback;
	return std::clamp (normalized, 0.0, 1.0);
}

double bandFrequencyHz (int band, double n)
{
	if (band == kLowShelfBand)
		return std::exp (n * kLnLowShelfSpan) * 20.0;
	if (band == kHighShelfBand)
		return std::exp (n * kLnHighShelfSpan) * 500.0;
	return std::exp (n * kLnPeakingSpan) * 40.0;
}

} // namespace

void EqEngine::updateCoefficients (const PlugParams& params, double sampleRate)
{
	const BandParams defaults;
	for (int b = 0; b < kNumBands; ++b)
	{
		const BandParams& band = params.bands[b];
		const double gainDb = usable (band.gain, defaults.gain) * 32.0 - 16.0;
		const double frequencyHz = bandFrequencyHz (b, usable (band.frequency, defaults.frequency));
		const bool peaking = b != kLowShelfBand && b != kHighShelfBand;
		const double q = peaking ? std::exp (usable (band.q, defaults.q) * kLnQSpan) : 0.0;
		const int16 enabled = band.enabled ? 1 : 0;
		for (const int slot : {b, b + kNumBands})
		{
			slotGain[slot] = gainDb;
			slotFrequency[slot] = frequencyHz;
			slotQ[slot] = q;
			slotEnabled[slot] = enabled;
		}
	}

	const PlugParams plugDefaults;
	const double range = usable (params.range, plugDefaults.range);
	rangeFactor = range >= kSmallestRangeFactor ? range : kSmallestRangeFactor;

	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		// A 0 dB band keeps its last coefficient set; it is not run until its gain changes.
		if (!isNonZeroGain (slotGain[slot]))
			continue;
		const double g = slotGain[slot] * rangeFactor;
		const int band = slot % kNumBands;
		if (band == kLowShelfBand)
			designLowShelf (slot, g, slotFrequency[slot], sampleRate);
		else if (band == kHighShelfBand)
			designHighShelf (slot, g, slotFrequency[slot], sampleRate);
		else
			designPeaking (slot, g, static_cast<int16> (slotFrequency[slot]),
			               slotFrequency[slot] / slotQ[slot], sampleRate);
	}

	const double level = usable (params.level, plugDefaults.level);
	levelTarget = std::pow (10.0, (level * 48.0 - 36.0) * 0.05);
}

} // namespace kv
