// The test signal render plays when it is given no input file: stereo pink noise for the first
// third, then a logarithmic sine sweep from 20 Hz to 20 kHz (or below Nyquist) on both channels.
// It is the same on every run.
#pragma once

#include "audiosource.h"

#include <cstdint>

namespace kvhost {

class TestSignal : public AudioSource
{
public:
	TestSignal (double sampleRate, double seconds);

	int channels () const override { return 2; }
	double sampleRate () const override { return rate; }
	int64_t frames () const override { return totalFrames; }
	int64_t read (double* interleaved, int64_t count) override;

private:
	/** A white noise sample in [-1, 1) from a 64-bit xorshift generator. */
	static double white (uint64_t& state);
	double pink (int channel);
	double sweep (int64_t frame) const;
	/** Raised-cosine fade at the ends of a part, so that neither part starts with a click. */
	double fade (int64_t frameInPart, int64_t partFrames) const;

	double rate;
	int64_t totalFrames;
	int64_t noiseFrames;
	int64_t position = 0;
	double lowestHz;
	double highestHz;

	// Pink noise as a sum of white-noise rows held for 1, 2, 4, ... samples: row k takes a new
	// value every 2^(k+1) samples, so each octave down adds about as much power as the one above.
	static constexpr int kPinkRows = 16;
	struct PinkGenerator
	{
		uint64_t random;
		double rows[kPinkRows] {};
		double sum = 0.0;
	};
	PinkGenerator pinkGenerators[2];
};

} // namespace kvhost
