// Block processing: the sample loops against the straightforward model, parameter changes,
// silence, bypass, and hosts that hand over unusual blocks.
#include "processortestkit.h"
#include "referenceequaliser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace Steinberg;
using kvhost::ParameterChanges;
using kvhost::ProcessBuffers;
using kvtest::activeProcessor;

// Fills the first count samples of every input channel with uniform noise in [-1, 1). The
// generator is passed in and shared, so each call continues the same seeded stream, and repeated
// calls give reproducible but different blocks.
void fillNoise (ProcessBuffers& buffers, std::mt19937& random, int32 count)
{
	std::uniform_real_distribution<double> noise (-1.0, 1.0);
	for (int32 c = 0; c < buffers.channels (); ++c)
		for (int32 i = 0; i < count; ++i)
			buffers.setInput (c, i, noise (random));
}

// Compares raw bytes rather than values, using 8 bytes per sample for 64-bit blocks and 4
// otherwise. Any change of representation fails, including 0.0 written as -0.0.
bool outputEqualsInputBytes (const ProcessBuffers& buffers, int32 count)
{
	const size_t bytes = static_cast<size_t> (count) * (buffers.sampleSize () == Vst::kSample64 ? 8 : 4);
	for (int32 c = 0; c < buffers.channels (); ++c)
		if (std::memcmp (buffers.inputChannel (c), buffers.outputChannel (c), bytes) != 0)
			return false;
	return true;
}

// With untouched parameters the output must equal the input byte for byte, in both sample sizes
// and over four consecutive blocks, so that state carried between blocks cannot disturb it.
TEST (ProcessorBlock, DefaultsPassTheInputBitForBit)
{
	for (int32 sampleSize : {Vst::kSample32, Vst::kSample64})
	{
		auto processor = activeProcessor (44100.0, 256, sampleSize);
		ProcessBuffers buffers (sampleSize, 256);
		std::mt19937 random (1);
		for (int block = 0; block < 4; ++block)
		{
			fillNoise (buffers, random, 256);
			processor->process (buffers.data (256));
			EXPECT_TRUE (outputEqualsInputBytes (buffers, 256)) << sampleSize;
		}
	}
}

// One random change of a random parameter, applied to both sides.
void randomChange (std::mt19937& random, ParameterChanges& changes, kv::PlugParams& params)
{
	const auto& table = kv::parameterTable ();
	const auto& entry = table[std::uniform_int_distribution<size_t> (0, table.size () - 1) (random)];
	const double value = std::uniform_real_distribution<double> (0.0, 1.0) (random);
	changes.add (entry.id, value);
	// Switch parameters count as on only above 0.5, matching the threshold that
	// SwitchesNeedMoreThanOneHalf expects of the processor.
	if (entry.id == kv::ParamIds::kBypass)
		params.bypass = value > 0.5;
	else if (entry.id == kv::ParamIds::kLevel)
		params.level = value;
	else if (entry.id == kv::ParamIds::kRange)
		params.range = value;
	else
	{
		// Band parameters start at id 3 and come in groups of four per band: gain, frequency, q,
		// enabled. For example, id 13 gives (13 - 3) / 4 = band 2 and (13 - 3) % 4 = 2, which is
		// q.
		auto& band = params.bands[(entry.id - 3) / 4];
		switch ((entry.id - 3) % 4)
		{
			case 0: band.gain = value; break;
			case 1: band.frequency = value; break;
			case 2: band.q = value; break;
			default: band.enabled = value > 0.5; break;
		}
	}
}

TEST (ProcessorBlock, MatchesTheStraightforwardModelForRandomSettingsAndBlocks)
{
	for (int32 sampleSize : {Vst::kSample32, Vst::kSample64})
	{
		for (unsigned seed = 1; seed <= 6; ++seed)
		{
			SCOPED_TRACE (testing::Message () << "sample size " << sampleSize << ", seed " << seed);
			std::mt19937 random (seed);
			// Odd seeds run at 44100 Hz and even seeds at 96000 Hz, so both rates are covered in
			// each sample size.
			const double rate = seed % 2 ? 44100.0 : 96000.0;
			const int32 maxBlock = 300;
			auto processor = activeProcessor (rate, maxBlock, sampleSize);
			kvtest::ReferenceEqualiser reference (rate);
			ProcessBuffers buffers (sampleSize, maxBlock);

			for (int block = 0; block < 40; ++block)
			{
				ParameterChanges changes;
				const int changeCount = std::uniform_int_distribution<int> (0, 4) (random);
				for (int i = 0; i < changeCount; ++i)
					randomChange (random, changes, reference.params);
				// Bypass may stay on only in blocks 0, 7, 14 and so on, and only if it was already
				// set. Otherwise the model's flag is cleared and a 0.0 point is appended to the
				// processor's queue. That point follows any random bypass point, and the last
				// point of a queue wins, so both sides agree.
				reference.params.bypass = reference.params.bypass && block % 7 == 0;
				if (!reference.params.bypass)
					changes.add (kv::ParamIds::kBypass, 0.0);
				// Lets the model pick up its edited params record before this block's samples pass
				// through it.
				reference.parametersChanged ();

				// Block lengths run from a single sample up to the announced maximum of 300.
				const int32 n = std::uniform_int_distribution<int32> (1, maxBlock) (random);
				fillNoise (buffers, random, n);
				// The model works in place on these double copies, so after its process call they
				// hold the expected output.
				std::vector<double> left (static_cast<size_t> (n)), right (static_cast<size_t> (n));
				for (int32 i = 0; i < n; ++i)
				{
					left[i] = buffers.input (0, i);
					right[i] = buffers.input (1, i);
				}
				processor->process (buffers.data (n, &changes));
				reference.process (left, right);
				for (int32 i = 0; i < n; ++i)
				{
					// A 32-bit processor can only write floats, so the model's double result is
					// rounded to float. ASSERT_EQ then demands exact equality, with no tolerance.
					const double expectedLeft = sampleSize == Vst::kSample32 ? double (float (left[i])) : left[i];
					const double expectedRight = sampleSize == Vst::kSample32 ? double (float (right[i])) : right[i];
					ASSERT_EQ (buffers.output (0, i), expectedLeft) << "block " << block << " sample " << i;
					ASSERT_EQ (buffers.output (1, i), expectedRight) << "block " << block << " sample " << i;
				}
			}
		}
	}
}

TEST (ProcessorBlock, BlocksLongerThanAnnouncedRunInPiecesWithTheSameResult)
{
	// Activation without any set-up announces no block size at all.
	auto unannounced = owned (new kv::PlugProcessor);
	unannounced->initialize (nullptr);
	unannounced->setActive (true);
	auto announced = activeProcessor (44100.0, 4096, Vst::kSample32);
	for (auto* processor : {unannounced.get (), announced.get ()})
	{
		// Both processors get the same edited record and redesign, so any output difference can
		// only come from how the 3000-sample block is run.
		processor->params.bands[2].gain = 0.8;
		processor->params.bands[5].gain = 0.1;
		processor->params.level = 0.6;
		processor->updateCoefficients (false);
	}
	const int32 n = 3000;
	ProcessBuffers longBlock (Vst::kSample32, n);
	ProcessBuffers reference (Vst::kSample32, n);
	std::mt19937 random (7);
	fillNoise (longBlock, random, n);
	// Copies the noise so that both processors hear identical input.
	for (int32 c = 0; c < 2; ++c)
		for (int32 i = 0; i < n; ++i)
			reference.setInput (c, i, longBlock.input (c, i));
	unannounced->process (longBlock.data (n));
	announced->process (reference.data (n));
	for (int32 i = 0; i < n; ++i)
		ASSERT_EQ (longBlock.output (1, i), reference.output (1, i)) << i;
}

TEST (ProcessorBlock, SampleSizeOfTheBlockDecidesTheByteCounts)
{
	// Set up for 64 bit, then handed 32-bit blocks: silence and bypass must not write past
	// the 32-bit buffers.
	auto processor = activeProcessor (48000.0, 64, Vst::kSample64);
	const int32 n = 32;
	// The buffers are twice as long as the 32 samples handed over. The 7.0 written into the
	// outputs below acts as a marker: any write past sample n changes it.
	ProcessBuffers buffers (Vst::kSample32, 2 * n);  // second half is a guard zone
	for (int32 i = 0; i < 2 * n; ++i)
		for (int32 c = 0; c < 2; ++c)
		{
			buffers.setInput (c, i, 0.5);
			static_cast<float*> (buffers.outputChannel (c))[i] = 7.0f;
		}
	// The third argument sets the input silence flags: bit 0 marks the left channel and bit 1 the
	// right, so 3 flags both.
	processor->process (buffers.data (n, nullptr, 3));
	ParameterChanges bypassOn;
	bypassOn.add (kv::ParamIds::kBypass, 1.0);
	// A bypass block copies n samples, which must be counted in 32-bit sizes even though the
	// processor was set up for 64-bit.
	processor->process (buffers.data (n, &bypassOn));
	for (int32 c = 0; c < 2; ++c)
		for (int32 i = n; i < 2 * n; ++i)
			ASSERT_EQ (buffers.output (c, i), 7.0) << c << " " << i;
}

struct SilenceCase
{
	const char* name;
	bool inPlace;
	uint64 flags;
	// Only the case with both bits set expects the cleared path. A single flagged channel still
	// has the whole block processed.
	bool expectCleared;  // both outputs cleared rather than processed
};

TEST (ProcessorBlock, SilenceFlags)
{
	const SilenceCase cases[] = {
	    {"all flagged, separate buffers", false, 3, true},
	    {"all flagged, in place", true, 3, true},
	    {"left flagged, separate buffers", false, 1, false},
	    {"right flagged, in place", true, 2, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.name);
		auto processor = activeProcessor (48000.0, 64, Vst::kSample32);
		processor->params.bands[1].gain = 0.75;
		processor->updateCoefficients (false);
		// Snapshot of a filter state word of band slot 1. If the cleared path is taken, this word
		// must not move.
		const double stateBefore = processor->engine.slotW1[1];
		ProcessBuffers buffers (Vst::kSample32, 64, 2, c.inPlace);
		for (int32 i = 0; i < 64; ++i)
		{
			// Flagged channels really do get zeros, so the flags agree with the content.
			buffers.setInput (0, i, (c.flags & 1) ? 0.0 : 0.25);
			buffers.setInput (1, i, (c.flags & 2) ? 0.0 : 0.25);
		}
		auto& data = buffers.data (64, nullptr, c.flags);
		processor->process (data);
		if (c.expectCleared)
		{
			EXPECT_EQ (data.outputs[0].silenceFlags, c.flags);
			EXPECT_EQ (processor->engine.slotW1[1], stateBefore);  // the filters did not run
			for (int32 i = 0; i < 64; ++i)
				ASSERT_TRUE (buffers.output (0, i) == 0.0 && buffers.output (1, i) == 0.0);
		}
		else
		{
			// On a partial flag the processor reports no silent output channel at all.
			EXPECT_EQ (data.outputs[0].silenceFlags, 0u);
			// With flags 1 the left channel is quiet, so the right channel (index 1) must carry
			// sound; with flags 2 it is the left channel (index 0).
			const int32 loud = (c.flags & 1) ? 1 : 0;
			EXPECT_NE (buffers.output (loud, 63), 0.0);  // the unflagged channel is heard
		}
	}
}

TEST (ProcessorBlock, BypassCopiesAndSilenceStillClears)
{
	for (bool inPlace : {false, true})
	{
		auto processor = activeProcessor (48000.0, 64, Vst::kSample64);
		ParameterChanges changes;
		changes.add (kv::ParamIds::kBypass, 1.0);
		// The gain and level points in the same queue as bypass must not affect a bypassed block:
		// the output still equals the input bytes.
		changes.add (kv::ParamIds::gain (2), 1.0);
		changes.add (kv::ParamIds::kLevel, 0.0);
		ProcessBuffers buffers (Vst::kSample64, 64, 2, inPlace);
		std::mt19937 random (3);
		fillNoise (buffers, random, 64);
		std::vector<double> before (64);
		for (int32 i = 0; i < 64; ++i)
			before[i] = buffers.input (0, i);
		processor->process (buffers.data (64, &changes));
		EXPECT_TRUE (outputEqualsInputBytes (buffers, 64));
		EXPECT_EQ (buffers.input (0, 17), before[17]);

		auto& silent = buffers.data (64, nullptr, 3);
		processor->process (silent);
		EXPECT_EQ (silent.outputs[0].silenceFlags, 3u);
		// Only separate buffers are checked. In place, the output shares memory with the input
		// buffer.
		if (!inPlace)
			EXPECT_EQ (buffers.output (0, 5), 0.0);
	}
}

TEST (ProcessorBlock, SwitchesNeedMoreThanOneHalf)
{
	auto processor = activeProcessor ();
	ProcessBuffers buffers (Vst::kSample32, 16);
	// The values alternate between off and on, so every case flips both switches from their
	// previous state. Exactly 0.5 counts as off.
	const std::pair<double, bool> cases[] = {{0.5, false}, {0.5000001, true}, {0.0, false}, {0.51, true}};
	for (const auto& [value, on] : cases)
	{
		ParameterChanges changes;
		changes.add (kv::ParamIds::kBypass, value);
		changes.add (kv::ParamIds::enabled (3), value);
		processor->process (buffers.data (16, &changes));
		EXPECT_EQ (processor->params.bypass, on) << value;
		EXPECT_EQ (processor->params.bands[3].enabled, on) << value;
	}
}

TEST (ProcessorBlock, LastPointOfEachQueueWinsAndUnknownIdentifiersChangeNothing)
{
	auto processor = activeProcessor ();
	ProcessBuffers buffers (Vst::kSample32, 16);
	ParameterChanges changes;
	changes.add (kv::ParamIds::gain (1), 0.2, 0);
	// The point at sample offset 8 comes later in the queue than the one at 0, so 0.9 is the value
	// the record keeps.
	changes.add (kv::ParamIds::gain (1), 0.9, 8);
	// In the id layout used by randomChange, 5 and 25 fall on the q of bands 0 and 5. The test
	// expects those fields unchanged, so the processor must treat these ids as having no
	// parameter.
	changes.add (5, 0.3);
	changes.add (25, 0.3);
	changes.add (27, 0.3);
	const kv::PlugParams before = processor->params;
	processor->process (buffers.data (16, &changes));
	EXPECT_EQ (processor->params.bands[1].gain, 0.9);
	EXPECT_EQ (processor->params.bands[0].q, before.bands[0].q);
	EXPECT_EQ (processor->params.bands[5].q, before.bands[5].q);
}

TEST (ProcessorBlock, FlushBlocksStillApplyChangesAndRedesign)
{
	struct Flush
	{
		const char* name;
		int32 numSamples;
		int32 numInputs;
	};
	for (const Flush& flush : {Flush {"no samples", 0, 1}, Flush {"no buses", 16, 0}})
	{
		SCOPED_TRACE (flush.name);
		auto processor = activeProcessor ();
		ProcessBuffers buffers (Vst::kSample32, 16);
		// A queue with an identifier that has no parameter still redesigns: the coefficients
		// follow a record that was edited without a redesign.
		processor->params.bands[2].gain = 0.75;
		ParameterChanges changes;
		changes.add (25, 0.5);
		changes.add (kv::ParamIds::kLevel, 0.25);
		auto& data = buffers.data (flush.numSamples, &changes);
		data.numInputs = flush.numInputs;
		// A sentinel value: a flush block must leave the output silence flags exactly as the host
		// set them.
		data.outputs[0].silenceFlags = 99;
		processor->process (data);
		EXPECT_EQ (processor->params.level, 0.25);
		EXPECT_NE (processor->engine.slotB0[2], 0.0);
		EXPECT_EQ (data.outputs[0].silenceFlags, 99u);
	}
}

TEST (ProcessorBlock, LevelGlidesOverFiftyMilliseconds)
{
	auto processor = activeProcessor (44100.0, 4096, Vst::kSample64);
	ProcessBuffers buffers (Vst::kSample64, 4096);
	for (int32 i = 0; i < 4096; ++i)
		buffers.setInput (0, i, 1.0);
	ParameterChanges changes;
	changes.add (kv::ParamIds::kLevel, 0.0);  // 0 dB to -36 dB
	processor->process (buffers.data (4096, &changes));
	const double target = processor->engine.levelTarget;
	const double pole = processor->smoothingPole;
	// The input is 1.0, so the output is the gain itself. After one step of the one-pole glide
	// from 1.0, the gain is target * (1 - pole) + pole.
	EXPECT_DOUBLE_EQ (buffers.output (0, 0), target * (1.0 - pole) + pole);
	// Index 2204 is the 2205th sample, which is 50 ms at 44100 Hz. There the remaining gap is
	// pole^2205 times the start, so covered = 1 - pole^2205. Expecting 1 - e^-2.2 means pole^2205
	// = e^-2.2.
	const double covered = (1.0 - buffers.output (0, 2204)) / (1.0 - target);
	EXPECT_NEAR (covered, 1.0 - std::exp (-2.2), 1e-3);
}

TEST (ProcessorBlock, BusesHandedOverWronglyGetClearedOutputsAndUntouchedFilters)
{
	auto processor = activeProcessor (48000.0, 64, Vst::kSample32);
	processor->params.bands[1].gain = 0.75;
	processor->updateCoefficients (false);
	ProcessBuffers buffers (Vst::kSample32, 64);
	for (int32 i = 0; i < 64; ++i)
		for (int32 c = 0; c < 2; ++c)
		{
			buffers.setInput (c, i, 0.5);
			static_cast<float*> (buffers.outputChannel (c))[i] = 3.0f;
		}

	auto& mono = buffers.data (64);
	// Declaring one channel per bus means only channel 0 is handed over. The processor clears it
	// and leaves the right output holding the 3.0 marker.
	mono.inputs[0].numChannels = 1;
	mono.outputs[0].numChannels = 1;
	processor->process (mono);
	EXPECT_EQ (buffers.output (0, 10), 0.0);
	EXPECT_EQ (buffers.output (1, 10), 3.0);  // not handed over, not touched
	// The filter state is still zero, which shows the filters did not run on the malformed block.
	EXPECT_EQ (processor->engine.slotW1[1], 0.0);

	auto& missing = buffers.data (64);
	void* saved = missing.inputs[0].channelBuffers32[1];
	missing.inputs[0].channelBuffers32[1] = nullptr;
	processor->process (missing);
	// The pointer is restored because the same buffers are reused for the next case.
	missing.inputs[0].channelBuffers32[1] = static_cast<float*> (saved);
	EXPECT_EQ (buffers.output (1, 10), 0.0);
	EXPECT_EQ (processor->engine.slotW1[1], 0.0);

	Vst::ProcessData noBuffers = buffers.data (64);
	// With no input bus array at all, the only requirement is that process still returns
	// kResultOk.
	noBuffers.inputs = nullptr;
	EXPECT_EQ (processor->process (noBuffers), kResultOk);
}

// Initialized but never activated: process must still succeed and write zeros to the outputs.
TEST (ProcessorBlock, ProcessWithoutActivationClearsTheOutputs)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	ProcessBuffers buffers (Vst::kSample32, 32);
	for (int32 i = 0; i < 32; ++i)
		buffers.setInput (0, i, 1.0);
	EXPECT_EQ (processor->process (buffers.data (32)), kResultOk);
	EXPECT_EQ (buffers.output (0, 3), 0.0);
}

} // namespace
