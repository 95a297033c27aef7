// Silence after a loud signal: the filters decay towards zero but never into subnormal numbers,
// which processors handle many times slower than normal ones (the cost itself is measured by
// bench/denormal_bench).
#include "params/parameters.h"
#include "processortestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace Steinberg;
using kvhost::ParameterChanges;
using kvhost::ProcessBuffers;

constexpr int32 kBlock = 512;
constexpr int kLoudBlocks = 94;      // about a second at 48000 Hz
constexpr int kSilentBlocks = 2813;  // about thirty seconds

bool isSubnormal (double value)
{
	return std::fpclassify (value) == FP_SUBNORMAL;
}

/** Every band runs: boosts and cuts, low Q, spread over the spectrum, so that each decays fast
    and an unprotected filter would reach subnormal numbers well within the silence. */
void everyBandBusy (ParameterChanges& changes)
{
	for (int band = 0; band < kv::kNumBands; ++band)
	{
		changes.add (kv::ParamIds::gain (band), band % 2 ? 0.0 : 1.0);
		changes.add (kv::ParamIds::frequency (band), 0.3 + 0.1 * band);
		if (band > 0 && band < kv::kNumBands - 1)
			changes.add (kv::ParamIds::q (band), 0.0);
	}
}

TEST (ReliabilityDenormals, SilenceAfterALoudSignalLeavesNoSubnormalNumbers)
{
	for (int32 sampleSize : {Vst::kSample32, Vst::kSample64})
	{
		SCOPED_TRACE (sampleSize == Vst::kSample64 ? "64 bit" : "32 bit");
		auto processor = kvtest::activeProcessor (48000.0, kBlock, sampleSize);
		ProcessBuffers loud (sampleSize, kBlock);
		std::mt19937 random (7);
		std::uniform_real_distribution<double> noise (-1.0, 1.0);
		for (int32 i = 0; i < kBlock; ++i)
			for (int32 c = 0; c < 2; ++c)
				loud.setInput (c, i, noise (random));
		ParameterChanges changes;
		everyBandBusy (changes);
		processor->process (loud.data (kBlock, &changes));
		for (int block = 1; block < kLoudBlocks; ++block)
			processor->process (loud.data (kBlock));

		// Zeros that the host does not flag as silent, so that the filters keep running.
		ProcessBuffers silent (sampleSize, kBlock);
		for (int block = 0; block < kSilentBlocks; ++block)
		{
			processor->process (silent.data (kBlock));
			for (int32 c = 0; c < 2; ++c)
				for (int32 i = 0; i < kBlock; ++i)
					ASSERT_FALSE (isSubnormal (silent.output (c, i))) << "block " << block << ", sample " << i;
			for (int slot = 0; slot < kv::kNumSlots; ++slot)
			{
				ASSERT_FALSE (isSubnormal (processor->engine.slotW1[slot])) << "block " << block << ", slot " << slot;
				ASSERT_FALSE (isSubnormal (processor->engine.slotW2[slot])) << "block " << block << ", slot " << slot;
			}
		}
	}
}

} // namespace
