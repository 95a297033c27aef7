/*
 * Produces a repeatable stereo test signal on demand: each read continues from position, filling
 * the first third of the frames with differently seeded pink noise per channel and the rest with
 * one exponential sine sweep copied to both channels, each part faded in and out. position and the
 * pink generators are the only state that changes as frames are read, so the samples depend only
 * on sample rate and length.
 */
#include "testsignal.h"

#include <algorithm>
#include <cmath>

namespace kvhost {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNoiseLevel = 0.12;
constexpr double kSweepLevel = 0.5;
constexpr double kFadeSeconds = 0.01;

} // namespace

TestSignal::TestSignal (double sampleRate, double seconds)
: rate (sampleRate)
, totalFrames (static_cast<int64_t> (std::llround (sampleRate * seconds)))
, noiseFrames (totalFrames / 3)
, lowestHz (20.0)
, highestHz (std::min (20000.0, 0.45 * sampleRate))
, pinkGenerators {{0x9E3779B97F4A7C15ull}, {0xD1B54A32D192ED03ull}}
{
}

double TestSignal::white (uint64_t& state)
{
	state ^= state >> 12;
	state ^= state << 25;
	state ^= state >> 27;
	const uint64_t bits = (state * 0x2545F4914F6CDD1Dull) >> 11;
	return static_cast<double> (bits) * (2.0 / 9007199254740992.0) - 1.0;
}

double TestSignal::pink (int channel)
{
	PinkGenerator& generator = pinkGenerators[channel];
	// The row to renew is the number of trailing zero bits of the sample count.
	const uint64_t count = static_cast<uint64_t> (position) + 1;
	int row = 0;
	while (row < kPinkRows && ((count >> row) & 1) == 0)
		++row;
	if (row < kPinkRows)
	{
		const double renewed = white (generator.random);
		generator.sum += renewed - generator.rows[row];
		generator.rows[row] = renewed;
	}
	// Rows and the white sample each have a variance of 1/3.
	const double deviation = std::sqrt ((kPinkRows + 1) / 3.0);
	return (generator.sum + white (generator.random)) * (kNoiseLevel / deviation);
}

double TestSignal::sweep (int64_t frame) const
{
	const double seconds = static_cast<double> (totalFrames - noiseFrames) / rate;
	const double t = static_cast<double> (frame) / rate;
	const double logRatio = std::log (highestHz / lowestHz);
	const double phase = 2.0 * kPi * lowestHz * seconds / logRatio * (std::exp (t / seconds * logRatio) - 1.0);
	return kSweepLevel * std::sin (phase);
}

double TestSignal::fade (int64_t frameInPart, int64_t partFrames) const
{
	const double fadeFrames = kFadeSeconds * rate;
	// edge is the distance to the nearer end of the part; at 48 kHz the fade lasts 480 frames, so
	// frame 240 gets a gain of 0.5.
	const double edge = static_cast<double> (std::min (frameInPart, partFrames - 1 - frameInPart));
	if (edge >= fadeFrames)
		return 1.0;
	return 0.5 - 0.5 * std::cos (kPi * edge / fadeFrames);
}

int64_t TestSignal::read (double* interleaved, int64_t count)
{
	const int64_t frames = std::min (count, totalFrames - position);
	for (int64_t i = 0; i < frames; ++i, ++position)
	{
		if (position < noiseFrames)
		{
			const double gain = fade (position, noiseFrames);
			interleaved[2 * i] = pink (0) * gain;
			interleaved[2 * i + 1] = pink (1) * gain;
		}
		else
		{
			const int64_t frame = position - noiseFrames;
			interleaved[2 * i] = interleaved[2 * i + 1] = sweep (frame) * fade (frame, totalFrames - noiseFrames);
		}
	}
	return frames;
}

} // namespace kvhost
