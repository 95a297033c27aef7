// Listening to one band: the region of the spectrum a band works on, heard on its own while the
// equaliser keeps running underneath, with an equal-power crossfade between the two outputs.
//
// Real-time safety: follow, stop, takeInput and mixInto allocate nothing and take no lock;
// prepare and release allocate and free, outside process.
#pragma once

#include "engine/biquadcoefficients.h"
#include "engine/sectionchain.h"

#include <cstdint>
#include <memory>

namespace kv {

class EqEngine;

/** The band index that means "no band is heard". */
constexpr int kNoListenBand = -1;

/** The crossfade between the equaliser and the heard band lasts this long, both ways. */
constexpr double kListenFadeSeconds = 0.01;

/** The filter a band is heard through, with unity gain where it passes most: a second-order
    band-pass at a peaking band's frequency with its Q, a second-order low-pass at the low
    shelf's frequency and a second-order high-pass at the high shelf's (both Q 1/sqrt(2)). A
    frequency at or above the Nyquist frequency is designed just below it. */
BiquadCoefficients designListenFilter (int band, double frequencyHz, double q, double sampleRate);

/** The crossfade's length in samples at a rate: kListenFadeSeconds rounded, at least one. */
int32_t listenFadeSamples (double sampleRate);

class BandListener
{
public:
	/** Sizes the crossfade for the rate and the filter's buffers for pieces of up to capacity
	    samples; nothing is heard afterwards. False when memory runs out. */
	bool prepare (double sampleRate, int32_t capacity);
	void release ();

	/** Nothing is heard from the next sample on, without a fade (bypass takes over at once, as
	    it does from the equaliser). */
	void stop ();

	/** Once per block, before its samples: the band asked for (kNoListenBand for none). A
	    different band starts only after the one heard has faded out, and its filter settles
	    for the length of a fade before it fades in. The filter follows the heard band's
	    frequency and Q as the engine maps them, designed again only when they change. */
	void follow (int wantedBand, const EqEngine& engine);

	/** True while the heard band reaches the output: faded in, fading either way. */
	bool isSounding () const { return heardBand != kNoListenBand && (fadePosition > 0 || fadingIn); }

	/** Filters a piece of the block's input into the listener's buffers; call it before the
	    equaliser writes the outputs, which may share the input's buffers. */
	template <typename Sample>
	void takeInput (const Sample* left, const Sample* right, int32_t count);

	/** Crossfades the filtered piece, at the output level of the ramp (as it stood before the
	    equaliser's kernel ran the same piece), into the equaliser's output of that piece. */
	template <typename Sample>
	void mixInto (Sample* outLeft, Sample* outRight, int32_t count, OutputRamp ramp);

private:
	/** The filter's settings as designed; a NaN frequency means "not designed". */
	double designedFrequency = 0.0;
	double designedQ = 0.0;
	BiquadCoefficients filter;
	double stateLeft[2] = {};
	double stateRight[2] = {};

	double sampleRate = 0.0;
	int32_t fadeSamples = 0;
	/** Quarter sine from 0 to 1 over fadeSamples + 1 points: the heard band's weight at a fade
	    position, the equaliser's at the mirrored one. */
	std::unique_ptr<double[]> fadeCurve;
	std::unique_ptr<double[]> heardLeft;
	std::unique_ptr<double[]> heardRight;

	int heardBand = kNoListenBand;
	bool fadingIn = false;
	/** 0: only the equaliser is heard; fadeSamples: only the band. */
	int32_t fadePosition = 0;
	/** Samples the heard band's filter still runs unheard before its fade in starts. */
	int32_t settling = 0;
};

} // namespace kv
