// An hour of audio at 48000 Hz with random automation in every block: every output sample
// stays finite and bounded, the smoothed level never leaves the range of its targets, and it
// settles on its target once the automation stops.
#include "params/parameters.h"
#include "processortestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace Steinberg;
using kvhost::ParameterChanges;
using kvhost::ProcessBuffers;

constexpr double kRate = 48000.0;
constexpr int32 kMaxBlock = 1024;
constexpr int64 kHourOfSamples = 3600 * 48000;
// Six bands at +16 dB on one frequency and the level at +12 dB give 108 dB, plus transients.
constexpr double kOutputBound = 1e6;
// The level targets at the ends of the "Level" range, -36 dB and +12 dB.
const double kLowestLevel = std::pow (10.0, -36.0 / 20.0);
const double kHighestLevel = std::pow (10.0, 12.0 / 20.0);

/** Changes one to four random parameters (the bypass switch aside) to random values, the ends
    of the range included. */
void automate (std::mt19937& random, ParameterChanges& changes)
{
	const auto& table = kv::parameterTable ();
	std::uniform_int_distribution<size_t> pick (1, table.size () - 1);  // entry 0 is "Bypass"
	std::uniform_real_distribution<double> value (0.0, 1.0);
	std::uniform_int_distribution<int> count (1, 4);
	for (int n = count (random); n > 0; --n)
	{
		const double v = value (random);
		changes.add (table[pick (random)].id, v < 0.05 ? 0.0 : v > 0.95 ? 1.0 : v);
	}
}

TEST (ReliabilitySoak, AnHourOfRandomAutomationAtFortyEightKilohertz)
{
	auto processor = kvtest::activeProcessor (kRate, kMaxBlock, Vst::kSample32);
	std::mt19937 random (20261213);
	ProcessBuffers buffers (Vst::kSample32, kMaxBlock);
	// Noise with a loud low sine: bounded by 1, wide in spectrum.
	std::uniform_real_distribution<double> noise (-0.4, 0.4);
	for (int32 i = 0; i < kMaxBlock; ++i)
		for (int32 c = 0; c < 2; ++c)
			buffers.setInput (c, i, 0.6 * std::sin (0.01 * i + c) + noise (random));

	std::uniform_int_distribution<int32> blockLength (1, kMaxBlock);
	ParameterChanges changes;
	int64 processed = 0;
	while (processed < kHourOfSamples)
	{
		const int32 n = static_cast<int32> (std::min<int64> (blockLength (random), kHourOfSamples - processed));
		changes.clear ();
		automate (random, changes);
		processor->process (buffers.data (n, &changes));
		for (int32 c = 0; c < 2; ++c)
			for (int32 i = 0; i < n; ++i)
			{
				const double y = buffers.output (c, i);
				ASSERT_TRUE (std::isfinite (y) && std::fabs (y) <= kOutputBound)
				    << y << " at sample " << processed + i << ", channel " << c;
			}
		ASSERT_GE (processor->smoothedLevel, kLowestLevel * (1.0 - 1e-12)) << processed;
		ASSERT_LE (processor->smoothedLevel, kHighestLevel * (1.0 + 1e-12)) << processed;
		processed += n;
	}

	// One second without automation: the level arrives at its target.
	changes.clear ();
	changes.add (kv::ParamIds::kLevel, 0.3);
	processor->process (buffers.data (kMaxBlock, &changes));
	for (int32 block = 0; block < 47; ++block)
		processor->process (buffers.data (kMaxBlock));
	EXPECT_NEAR (processor->smoothedLevel, processor->engine.levelTarget, 1e-12 * processor->engine.levelTarget);
}

} // namespace
