// From normalized parameter values to band settings, coefficient sets and the level target.
// Every run gives the results of a recomputation of everything from params. A band whose inputs
// are those of the previous run takes over its kept results; a band with changed inputs recomputes
// only the costly parts whose own arguments changed; the right channel takes the left channel's.
#include "engine/eqengine.h"
#include "engine/parameterranges.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {
namespace {

constexpr double kSmallestRangeFactor = 0.01;
constexpr PlugParams kDefaults {};

/** A normalized value as the mappings read it: a state stream or a host may deliver values
    outside 0..1 or NaN, which would give out-of-range frequencies and unstable or NaN filters. */
double usable (double normalized, double fallback)
{
	if (std::isnan (normalized))
		return fallback;
	return std::clamp (normalized, 0.0, 1.0);
}

double exponentialPlain (const ExponentialRange& range, double n, RecalledResult& power)
{
	return power (n * range.lnSpan, exponential) * range.min;
}

bool sameInputs (const BandInputs& a, const BandInputs& b)
{
	// Identical bits give identical results, NaN and -0 included.
	return std::memcmp (&a, &b, sizeof (BandInputs)) == 0;
}

} // namespace

void EqEngine::updateCoefficients (const PlugParams& params, double sampleRate)
{
	const double range = usable (params.range, kDefaults.range);
	rangeFactor = range >= kSmallestRangeFactor ? range : kSmallestRangeFactor;

	for (int b = 0; b < kNumBands; ++b)
	{
		const BandParams& band = params.bands[b];
		const bool peaking = b != kLowShelfBand && b != kHighShelfBand;
		const BandInputs inputs {band.gain, band.frequency, peaking ? band.q : 0.0, rangeFactor,
		                         sampleRate};
		if (!sameInputs (inputs, bandRecall[b].inputs))
			refreshBand (b, inputs);
		// The switch does not influence the design.
		slotEnabled[b] = slotEnabled[b + kNumBands] = band.enabled ? 1 : 0;
	}

	const double level = usable (params.level, kDefaults.level);
	levelTarget = levelPower (kLevelRangeDb.plain (level) * 0.05, tenToThe);
}

void EqEngine::refreshBand (int band, const BandInputs& inputs)
{
	const BandParams& defaults = kDefaults.bands[band];
	BandRecall& recall = bandRecall[band];
	const double gainDb = kBandGainRangeDb.plain (usable (inputs.gain, defaults.gain));
	const double frequencyHz = exponentialPlain (
	    bandFrequencyRange (band), usable (inputs.frequency, defaults.frequency), recall.frequencyPower);
	const bool peaking = band != kLowShelfBand && band != kHighShelfBand;
	const double q =
	    peaking ? exponentialPlain (kQRange, usable (inputs.q, defaults.q), recall.qPower) : 0.0;
	for (const int slot : {band, band + kNumBands})
	{
		slotGain[slot] = gainDb;
		slotFrequency[slot] = frequencyHz;
		slotQ[slot] = q;
	}

	// A 0 dB band keeps its last coefficient sets; it is not run until its gain changes.
	if (isNonZeroGain (gainDb))
	{
		// The left slot is designed; the right channel takes the same set.
		const double g = gainDb * inputs.rangeFactor;
		if (band == kLowShelfBand)
			designLowShelf (band, g, frequencyHz, inputs.sampleRate);
		else if (band == kHighShelfBand)
			designHighShelf (band, g, frequencyHz, inputs.sampleRate);
		else
			designPeaking (band, g, static_cast<int16> (frequencyHz), frequencyHz / q,
			               inputs.sampleRate);
		setCoefficients (band + kNumBands, coefficients (band));
	}
	recall.inputs = inputs;
}

} // namespace kv
