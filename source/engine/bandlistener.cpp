#include "engine/bandlistener.h"

#include "engine/directformstep.h"
#include "engine/eqengine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace kv {
namespace {

constexpr double kPi = 3.141592653589793;

// The highest frequency a listen filter is centred on, as a share of the rate: just below the
// Nyquist frequency, where the design's tangent stays finite.
constexpr double kHighestCentreShare = 0.49;

} // namespace

BiquadCoefficients designListenFilter (int band, double frequencyHz, double q, double sampleRate)
{
	// The bilinear transform of the analogue second-order sections, warped so that the centre
	// (or the corner) lands on frequencyHz.
	const double w0 = 2.0 * kPi * std::min (frequencyHz, kHighestCentreShare * sampleRate) / sampleRate;
	const double cosine = std::cos (w0);
	const double shelfQ = 1.0 / std::sqrt (2.0);
	const double alpha = std::sin (w0) / (2.0 * (band == kLowShelfBand || band == kHighShelfBand ? shelfQ : q));
	const double a0 = 1.0 + alpha;
	BiquadCoefficients set;
	set.a1 = -2.0 * cosine / a0;
	set.a2 = (1.0 - alpha) / a0;
	if (band == kLowShelfBand)
	{
		set.b0 = set.b2 = 0.5 * (1.0 - cosine) / a0;
		set.b1 = (1.0 - cosine) / a0;
	}
	else if (band == kHighShelfBand)
	{
		set.b0 = set.b2 = 0.5 * (1.0 + cosine) / a0;
		set.b1 = -(1.0 + cosine) / a0;
	}
	else
	{
		set.b0 = alpha / a0;
		set.b1 = 0.0;
		set.b2 = -alpha / a0;
	}
	return set;
}

int32_t listenFadeSamples (double sampleRate)
{
	return std::max (int32_t (1), static_cast<int32_t> (std::lround (kListenFadeSeconds * sampleRate)));
}

bool BandListener::prepare (double rate, int32_t capacity)
{
	sampleRate = rate;
	fadeSamples = listenFadeSamples (rate);
	fadeCurve.reset (new (std::nothrow) double[static_cast<size_t> (fadeSamples) + 1]);
	heardLeft.reset (new (std::nothrow) double[static_cast<size_t> (capacity)]);
	heardRight.reset (new (std::nothrow) double[static_cast<size_t> (capacity)]);
	stop ();
	if (!fadeCurve || !heardLeft || !heardRight)
	{
		release ();
		return false;
	}
	for (int32_t i = 0; i < fadeSamples; ++i)
		fadeCurve[i] = std::sin (0.5 * kPi * i / fadeSamples);
	// Exact ends: the equaliser alone is its own output, bit for bit.
	fadeCurve[0] = 0.0;
	fadeCurve[fadeSamples] = 1.0;
	return true;
}

void BandListener::release ()
{
	fadeCurve.reset ();
	heardLeft.reset ();
	heardRight.reset ();
	stop ();
}

void BandListener::stop ()
{
	heardBand = kNoListenBand;
	settling = 0;
	fadingIn = false;
	fadePosition = 0;
}

void BandListener::follow (int wantedBand, const EqEngine& engine)
{
	if (!fadeCurve)
		return;
	if (wantedBand != heardBand && fadePosition == 0)
	{
		// The new band's filter starts from rest and settles for the length of a fade before it
		// is faded in: its start would ring at the band's frequency.
		heardBand = wantedBand;
		settling = fadeSamples;
		stateLeft[0] = stateLeft[1] = stateRight[0] = stateRight[1] = 0.0;
		designedFrequency = std::numeric_limits<double>::quiet_NaN ();
	}
	fadingIn = heardBand != kNoListenBand && heardBand == wantedBand;
	if (heardBand == kNoListenBand)
		return;
	const double frequency = engine.slotFrequency[heardBand];
	const double q = engine.slotQ[heardBand];
	if (frequency != designedFrequency || q != designedQ)
	{
		filter = designListenFilter (heardBand, frequency, q, sampleRate);
		designedFrequency = frequency;
		designedQ = q;
	}
}

template <typename Sample>
void BandListener::takeInput (const Sample* left, const Sample* right, int32_t count)
{
	for (int32_t i = 0; i < count; ++i)
	{
		heardLeft[i] = directFormStep (filter, stateLeft[0], stateLeft[1], left[i]);
		heardRight[i] = directFormStep (filter, stateRight[0], stateRight[1], right[i]);
	}
}

template <typename Sample>
void BandListener::mixInto (Sample* outLeft, Sample* outRight, int32_t count, OutputRamp ramp)
{
	const int32_t step = fadingIn ? 1 : -1;
	for (int32_t i = 0; i < count; ++i)
	{
		// The level the equaliser's kernel gave this sample, by the same recursion.
		ramp.level = ramp.targetShare + ramp.level * ramp.pole;
		if (fadingIn && settling > 0)
		{
			--settling;
			continue;
		}
		fadePosition = std::clamp (fadePosition + step, int32_t (0), fadeSamples);
		// Faded out: the equaliser's samples stay as they are, signed zeros included.
		if (fadePosition == 0)
			continue;
		const double bandWeight = fadeCurve[fadePosition] * ramp.level;
		const double equaliserWeight = fadeCurve[fadeSamples - fadePosition];
		outLeft[i] = static_cast<Sample> (equaliserWeight * outLeft[i] + bandWeight * heardLeft[i]);
		outRight[i] = static_cast<Sample> (equaliserWeight * outRight[i] + bandWeight * heardRight[i]);
	}
}

template void BandListener::takeInput<float> (const float*, const float*, int32_t);
template void BandListener::takeInput<double> (const double*, const double*, int32_t);
template void BandListener::mixInto<float> (float*, float*, int32_t, OutputRamp);
template void BandListener::mixInto<double> (double*, double*, int32_t, OutputRamp);

} // namespace kv
