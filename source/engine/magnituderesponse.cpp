/*
 * Computes one section's magnitude at a frequency on the unit circle, and a channel's overall
 * magnitude as the product over the slots it runs.
 */
#include "engine/magnituderesponse.h"

#include "engine/eqengine.h"

#include <cmath>
#include <complex>

namespace kv {
namespace {
constexpr double kTwoPi = 6.283185307179586;
} // namespace

double magnitudeResponse (const BiquadCoefficients& set, double frequencyHz, double sampleRate)
{
	// w is in radians per sample; for example, 1000 Hz at 48000 Hz gives about 0.1309.
	const double w = kTwoPi * frequencyHz / sampleRate;
	const std::complex<double> z1 = std::polar (1.0, -w);  // z^-1 on the unit circle
	const std::complex<double> z2 = z1 * z1;
	const auto numerator = set.b0 + set.b1 * z1 + set.b2 * z2;
	const auto denominator = 1.0 + set.a1 * z1 + set.a2 * z2;
	return std::abs (numerator) / std::abs (denominator);
}

double channelMagnitudeResponse (const EqEngine& engine, int channel, double frequencyHz,
                                 double sampleRate)
{
	double magnitude = 1.0;
	for (int band = 0; band < kNumBands; ++band)
	{
		// Slots 0 to kNumBands - 1 belong to the left channel, and the right channel's slots
		// follow them.
		const int slot = channel * kNumBands + band;
		// Slots that are switched off or at 0 dB are skipped, as in block processing, so they
		// contribute a factor of 1.
		if (engine.isSlotActive (slot))
			magnitude *= magnitudeResponse (engine.coefficients (slot), frequencyHz, sampleRate);
	}
	return magnitude;
}

} // namespace kv
