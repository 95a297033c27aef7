// Filters ring out through blocks a host flags silent, and the tail a host is told covers the
// slowest decay the parameter ranges allow.
#include "processortestkit.h"

#include "engine/ringout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace {

using namespace Steinberg;
using kvhost::ParameterChanges;
using kvhost::ProcessBuffers;
using kvtest::activeProcessor;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr uint64 kBothSilent = 3;
constexpr double kTwoPi = 6.283185307179586;

/** MF2 boosted +16 dB at Q 10 on 40 Hz: the band that rings longest at full gain. */
void setResonantBand (kv::PlugProcessor& processor)
{
	processor.params.bands[2].gain = 1.0;
	processor.params.bands[2].frequency = 0.0;
	processor.params.bands[2].q = 1.0;
	processor.updateCoefficients (false);
}

/** A block of a 40 Hz sine of amplitude 0.5 on the chosen channels, zeros on the others. */
void fillTone (ProcessBuffers& buffers, int block, bool left = true, bool right = true)
{
	for (int32 i = 0; i < kBlock; ++i)
	{
		const double value = 0.5 * std::sin (kTwoPi * 40.0 * (block * kBlock + i) / kRate);
		buffers.setInput (0, i, left ? value : 0.0);
		buffers.setInput (1, i, right ? value : 0.0);
	}
}

void fillZeros (ProcessBuffers& buffers)
{
	for (int32 c = 0; c < 2; ++c)
		for (int32 i = 0; i < kBlock; ++i)
			buffers.setInput (c, i, 0.0);
}

bool sameOutputBytes (const ProcessBuffers& a, const ProcessBuffers& b)
{
	const size_t bytes = kBlock * (a.sampleSize () == Vst::kSample64 ? 8u : 4u);
	return std::memcmp (a.outputChannel (0), b.outputChannel (0), bytes) == 0 &&
	       std::memcmp (a.outputChannel (1), b.outputChannel (1), bytes) == 0;
}

double peakOutput (const ProcessBuffers& buffers)
{
	double peak = 0.0;
	for (int32 c = 0; c < 2; ++c)
		for (int32 i = 0; i < kBlock; ++i)
			peak = std::max (peak, std::fabs (buffers.output (c, i)));
	return peak;
}

// Two processors hear the same note, then zeros: one host flags them silent, the other does not,
// then sound returns in both.
class FlaggedSilence : public testing::TestWithParam<std::tuple<int32, bool>>
{
protected:
	int32 sampleSize = std::get<0> (GetParam ());
	bool inPlace = std::get<1> (GetParam ());
	IPtr<kv::PlugProcessor> flagged = activeProcessor (kRate, kBlock, sampleSize);
	IPtr<kv::PlugProcessor> unflagged = activeProcessor (kRate, kBlock, sampleSize);
	ProcessBuffers flaggedBuffers {sampleSize, kBlock, 2, inPlace};
	ProcessBuffers unflaggedBuffers {sampleSize, kBlock, 2, inPlace};
};

TEST_P (FlaggedSilence, RingsOutBitForBitThenSilenceAndResumesWithoutAClick)
{
	setResonantBand (*flagged);
	setResonantBand (*unflagged);
	int block = 0;
	for (; block < 200; ++block)  // about a second of the note
	{
		fillTone (flaggedBuffers, block);
		fillTone (unflaggedBuffers, block);
		flagged->process (flaggedBuffers.data (kBlock));
		unflagged->process (unflaggedBuffers.data (kBlock));
	}

	// While any state word exceeds the threshold, a flagged block is an ordinary block of zeros.
	int ringingBlocks = 0;
	double firstPeak = 0.0;
	while (flagged->engine.isRinging ())
	{
		ASSERT_LT (ringingBlocks, 1000) << "the filters never rang out";
		fillZeros (flaggedBuffers);
		fillZeros (unflaggedBuffers);
		auto& data = flaggedBuffers.data (kBlock, nullptr, kBothSilent);
		flagged->process (data);
		unflagged->process (unflaggedBuffers.data (kBlock));
		ASSERT_TRUE (sameOutputBytes (flaggedBuffers, unflaggedBuffers)) << "block " << ringingBlocks;
		EXPECT_EQ (data.outputs[0].silenceFlags, 0u);
		firstPeak = ringingBlocks++ == 0 ? peakOutput (flaggedBuffers) : firstPeak;
	}
	EXPECT_GT (firstPeak, 1.0) << "the note must ring, or the test shows nothing";
	EXPECT_GT (ringingBlocks, 10);

	// Then the silence path as before: zeros, the input's flags, nothing advances.
	const double stateBefore = flagged->engine.slotW1[2];
	for (int silent = 0; silent < 20; ++silent)
	{
		fillZeros (flaggedBuffers);
		fillZeros (unflaggedBuffers);
		auto& data = flaggedBuffers.data (kBlock, nullptr, kBothSilent);
		flagged->process (data);
		unflagged->process (unflaggedBuffers.data (kBlock));
		EXPECT_EQ (data.outputs[0].silenceFlags, kBothSilent);
		EXPECT_EQ (peakOutput (flaggedBuffers), 0.0);
	}
	EXPECT_EQ (flagged->engine.slotW1[2], stateBefore);

	// Sound returns: what is left of the ringing is below the threshold, and so is its effect.
	double largestDifference = 0.0;
	for (int resumed = 0; resumed < 40; ++resumed, ++block)
	{
		fillTone (flaggedBuffers, block);
		fillTone (unflaggedBuffers, block);
		flagged->process (flaggedBuffers.data (kBlock));
		unflagged->process (unflaggedBuffers.data (kBlock));
		for (int32 c = 0; c < 2; ++c)
			for (int32 i = 0; i < kBlock; ++i)
				largestDifference = std::max (
				    largestDifference, std::fabs (flaggedBuffers.output (c, i) - unflaggedBuffers.output (c, i)));
	}
	EXPECT_LT (largestDifference, 1e-5);
}

TEST_P (FlaggedSilence, OutputFlagsOnlyOnChannelsThatComeOutExactlyZero)
{
	setResonantBand (*flagged);
	for (int block = 0; block < 40; ++block)
	{
		fillTone (flaggedBuffers, block, true, false);
		flagged->process (flaggedBuffers.data (kBlock));
	}
	// Only the left channel rings. (The right one's filters heard nothing, but the sections keep
	// a tiny offset against denormals, so its zeros come out as not quite zero.)
	for (int block = 0; flagged->engine.isRinging (); ++block)
	{
		ASSERT_LT (block, 1000) << "the filters never rang out";
		fillZeros (flaggedBuffers);
		auto& data = flaggedBuffers.data (kBlock, nullptr, kBothSilent);
		flagged->process (data);
		EXPECT_EQ (data.outputs[0].silenceFlags & 1u, 0u) << "block " << block;
		for (int32 c = 0; c < 2; ++c)
			if (data.outputs[0].silenceFlags & (uint64 (1) << c))
				for (int32 i = 0; i < kBlock; ++i)
					ASSERT_EQ (flaggedBuffers.output (c, i), 0.0) << "flagged channel " << c;
	}
}

TEST_P (FlaggedSilence, BypassTakesTheSilencePathAsBefore)
{
	setResonantBand (*flagged);
	for (int block = 0; block < 40; ++block)
	{
		fillTone (flaggedBuffers, block);
		flagged->process (flaggedBuffers.data (kBlock));
	}
	ParameterChanges bypass;
	bypass.add (kv::ParamIds::kBypass, 1.0);
	const double stateBefore = flagged->engine.slotW1[2];
	auto& data = flaggedBuffers.data (kBlock, &bypass, kBothSilent);
	flagged->process (data);
	EXPECT_EQ (data.outputs[0].silenceFlags, kBothSilent);
	EXPECT_EQ (flagged->engine.slotW1[2], stateBefore);
	if (!inPlace)
		EXPECT_EQ (peakOutput (flaggedBuffers), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Blocks, FlaggedSilence,
                          testing::Combine (testing::Values (Vst::kSample32, Vst::kSample64),
                                            testing::Bool ()));

// ---------------------------------------------------------------------------------------------
// The tail

/** The largest root magnitude of z^2 + a1 z + a2. */
double poleRadius (double a1, double a2)
{
	const double d = a1 * a1 - 4.0 * a2;
	return d < 0.0 ? std::sqrt (a2) : 0.5 * (std::fabs (a1) + std::sqrt (d));
}

/** The slowest pole over a grid of the parameters' own values, through the processor's mapping,
    as samples to fall by 120 dB. */
double scannedTailSamples (double sampleRate)
{
	double largest = 0.0;
	kv::EqEngine engine;
	kv::PlugParams params;
	for (int band : {0, 2, 5})
		for (double frequency : {0.0, 0.001, 0.01, 0.5, 0.99, 1.0})
			for (double q : {0.0, 0.5, 0.99, 1.0})
				for (int step = 0; step <= 3200; ++step)
				{
					params.bands[band].gain = step / 3200.0;
					params.bands[band].frequency = frequency;
					params.bands[band].q = q;
					engine.updateCoefficients (params, sampleRate);
					if (engine.isSlotActive (band))
						largest = std::max (largest, poleRadius (engine.slotA1[band], engine.slotA2[band]));
				}
	return std::log (1e-6) / std::log (largest);
}

TEST (ProcessorTail, IsTheSlowestDecayTheRangesAllowAtEveryRate)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
	{
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, rate};
		ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
		const uint32 tail = processor->getTailSamples ();
		EXPECT_EQ (tail, kv::ringOutSamples (rate)) << rate;
		// No setting holds a slower pole, and the bound is no looser than the grid's step.
		const double scanned = scannedTailSamples (rate);
		EXPECT_GE (tail, scanned) << rate;
		EXPECT_LE (tail, scanned * 1.01) << rate;
		EXPECT_NE (tail, Vst::kInfiniteTail);
	}
	processor->terminate ();
}

TEST (ProcessorTail, AResonantNoteFallsBy120DbWithinIt)
{
	auto processor = activeProcessor (kRate, kBlock, Vst::kSample64);
	// The slowest band: 40 Hz, Q 10, just above the 6 dB where the band edge's rule changes.
	processor->params.bands[2].gain = (16.0 + 6.01) / 32.0;
	processor->params.bands[2].frequency = 0.0;
	processor->params.bands[2].q = 1.0;
	processor->updateCoefficients (false);
	ProcessBuffers buffers (Vst::kSample64, kBlock);
	double notePeak = 0.0;
	for (int block = 0; block < 200; ++block)
	{
		fillTone (buffers, block);
		processor->process (buffers.data (kBlock));
		notePeak = std::max (notePeak, peakOutput (buffers));
	}
	const uint32 tail = processor->getTailSamples ();
	double lastPeak = 0.0;
	fillZeros (buffers);
	for (uint32 played = 0; played < tail; played += kBlock)
	{
		processor->process (buffers.data (kBlock));
		lastPeak = peakOutput (buffers);
	}
	EXPECT_LT (lastPeak, notePeak * 1e-6) << "tail " << tail;
	EXPECT_GT (lastPeak, notePeak * 1e-7) << "the tail is far longer than the ringing";
}

} // namespace
