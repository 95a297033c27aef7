// The slowest decay the band designs allow, found by designing the bands where it can occur:
// at the ends of the frequency and Q ranges, and at every gain where a design changes its rule
// (the peaking band's edge definition at 6 dB, the shelves' smallest designed cut at 4 dB),
// with a fine sweep between them for everything else.
#include "engine/ringout.h"

#include "engine/eqengine.h"
#include "engine/parameterranges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {
namespace {

/** The largest magnitude of the roots of z^2 + a1 z + a2 (of z + a1 for a first-order set). */
double poleRadius (const BiquadCoefficients& set)
{
	const double discriminant = set.a1 * set.a1 - 4.0 * set.a2;
	if (discriminant < 0.0)
		return std::sqrt (set.a2);
	const double root = std::sqrt (discriminant);
	return std::max (std::fabs (-set.a1 + root), std::fabs (-set.a1 - root)) * 0.5;
}

/** Calls design with every gain a band is designed for that can give the slowest decay: both
    signs of the range's end, of the edges of the designs' rules and of a sweep in 0.01 dB steps. */
template <typename Design>
void forEveryDesignGain (Design design)
{
	const double edges[] = {kBandGainRangeDb.max, 6.0, std::nextafter (6.0, 7.0), 4.0,
	                        std::nextafter (4.0, 5.0), 1e-9};
	const auto bothSigns = [&design] (double size) {
		design (size);
		design (-size);
	};
	for (const double edge : edges)
		bothSigns (edge);
	for (int step = 1; step < 1600; ++step)
		bothSigns (0.01 * step);
}

} // namespace

double largestPoleRadius (double sampleRate)
{
	EqEngine engine;
	double largest = 0.0;
	const auto widen = [&] (int band) { largest = std::max (largest, poleRadius (engine.coefficients (band))); };
	constexpr int lowShelf = 0, peaking = 1, highShelf = kNumBands - 1;
	for (const int band : {lowShelf, peaking, highShelf})
	{
		const ExponentialRange& frequencies = bandFrequencyRange (band);
		for (const double frequency : {frequencies.min, frequencies.max})
			forEveryDesignGain ([&] (double gain) {
				if (band == lowShelf)
				{
					engine.designLowShelf (band, gain, frequency, sampleRate);
					widen (band);
				}
				else if (band == highShelf)
				{
					engine.designHighShelf (band, gain, frequency, sampleRate);
					widen (band);
				}
				else
					for (const double q : {kQRange.min, kQRange.max})
					{
						engine.designPeaking (band, gain, static_cast<int16> (frequency), frequency / q,
						                      sampleRate);
						widen (band);
					}
			});
	}
	return largest;
}

uint32_t ringOutSamples (double sampleRate)
{
	if (!std::isfinite (sampleRate) || sampleRate <= 0.0)
		return 0;
	const double radius = largestPoleRadius (sampleRate);
	if (!(radius > 0.0))
		return 0;
	// The longest finite tail a host can be told (its largest value means "forever").
	constexpr uint32_t longest = std::numeric_limits<uint32_t>::max () - 1;
	if (radius >= 1.0)
		return longest;
	// radius^n = 10^(-120 / 20)
	const double samples = std::ceil (std::log (1e-6) / std::log (radius));
	return samples < double (longest) ? static_cast<uint32_t> (samples) : longest;
}

} // namespace kv
