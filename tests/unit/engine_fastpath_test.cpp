// The block kernels (every instruction set this CPU can run) against the plain order: each
// active slot over the whole block with runBandSlot, left channel then right, then the level
// ramp sample by sample. Outputs and filter state must agree bit for bit.
#include "engine/eqengine.h"

#include "processortestkit.h"
#include "referenceequaliser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kv {

// Failure messages name the path (found by argument-dependent lookup, so in this namespace).
[[maybe_unused]] static void PrintTo (SimdPath path, std::ostream* out)
{
	*out << (path == SimdPath::avx2 ? "avx2" : "sse2");
}

namespace {

using Steinberg::Vst::kSample32;
using Steinberg::Vst::kSample64;

std::vector<SimdPath> availablePaths ()
{
	std::vector<SimdPath> paths;
	for (const SimdPath path : {SimdPath::sse2, SimdPath::avx2})
		if (isSimdPathAvailable (path))
			paths.push_back (path);
	return paths;
}

std::string pathName (const testing::TestParamInfo<SimdPath>& info)
{
	return testing::PrintToString (info.param);
}

template <typename T>
bool sameBits (const std::vector<T>& a, const std::vector<T>& b)
{
	return a.size () == b.size () &&
	       (a.empty () || std::memcmp (a.data (), b.data (), a.size () * sizeof (T)) == 0);
}

bool sameState (const EqEngine& a, const EqEngine& b)
{
	return std::memcmp (a.slotW1, b.slotW1, sizeof a.slotW1) == 0 &&
	       std::memcmp (a.slotW2, b.slotW2, sizeof a.slotW2) == 0;
}

/** Which bands run on each channel, one bit per band. */
struct Activity
{
	unsigned left;
	unsigned right;
};

/** Every slot with its own stable section and state; the slots of the activity run, the others
    are skipped for one of the three reasons a slot does not run (0 dB, switched off, NaN). */
EqEngine engineWith (const Activity& activity, std::mt19937& random)
{
	EqEngine engine;
	std::uniform_real_distribution<double> value (-0.9, 0.9);
	std::uniform_int_distribution<int> reason (0, 2);
	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		const double a2 = value (random) * 0.9;
		const double a1 = value (random) * (1.0 + a2);
		engine.setCoefficients (slot, {1.0 + value (random), value (random), value (random), a1, a2});
		engine.slotW1[slot] = value (random);
		engine.slotW2[slot] = value (random);

		const unsigned bands = slot < kNumBands ? activity.left : activity.right;
		const bool active = (bands >> (slot % kNumBands)) & 1u;
		const int skipped = reason (random);
		engine.slotGain[slot] = active || skipped == 1 ? 3.0 * value (random) + 4.0
		                        : skipped == 0          ? 0.0
		                                                : std::nan ("");
		engine.slotEnabled[slot] = active || skipped != 1 ? 1 : 0;
	}
	return engine;
}

std::vector<double> noise (size_t count, std::mt19937& random)
{
	std::uniform_real_distribution<double> sample (-1.0, 1.0);
	std::vector<double> signal (count);
	for (double& x : signal)
		x = sample (random);
	return signal;
}

/** The plain order for one block, in place on copies of the work buffers. */
template <typename Sample>
void runPlainOrder (EqEngine& engine, std::vector<double> left, std::vector<double> right,
                    std::vector<Sample>& outLeft, std::vector<Sample>& outRight, OutputRamp& ramp)
{
	const int32 n = static_cast<int32> (left.size ());
	for (int32 band = 0; band < kNumBands; ++band)
	{
		if (engine.isSlotActive (band))
			engine.runBandSlot (band, n, left.data ());
		if (engine.isSlotActive (band + kNumBands))
			engine.runBandSlot (band + kNumBands, n, right.data ());
	}
	outLeft.resize (left.size ());
	outRight.resize (right.size ());
	for (int32 i = 0; i < n; ++i)
	{
		ramp.level = ramp.targetShare + ramp.level * ramp.pole;
		outLeft[i] = static_cast<Sample> (ramp.level * left[i]);
		outRight[i] = static_cast<Sample> (ramp.level * right[i]);
	}
}

/** The same block through the kernel of the engine's path; the work buffers are scratch. */
template <typename Sample>
void runKernel (EqEngine& engine, std::vector<double> left, std::vector<double> right,
                std::vector<Sample>& outLeft, std::vector<Sample>& outRight, OutputRamp& ramp)
{
	outLeft.assign (left.size (), Sample (-7));
	outRight.assign (right.size (), Sample (-7));
	engine.runActiveSlots (left.data (), right.data (), outLeft.data (), outRight.data (),
	                       static_cast<int32> (left.size ()), ramp);
}

class BlockKernel : public testing::TestWithParam<SimdPath>
{
protected:
	/** Runs one signal in pieces of the given sizes through the kernel and the plain order, from
	    the same engine; every piece's output and the state at the end must agree. */
	template <typename Sample>
	void expectPlainOrder (const EqEngine& start, const std::vector<double>& left,
	                       const std::vector<double>& right, const std::vector<size_t>& pieces,
	                       const std::string& what, const OutputRamp& ramp = {0.25e-3, 0.999, 0.5})
	{
		EqEngine kernel = start;
		kernel.simdPath = GetParam ();
		EqEngine plain = start;
		OutputRamp kernelRamp = ramp;
		OutputRamp plainRamp = ramp;
		size_t done = 0;
		for (const size_t piece : pieces)
		{
			const auto from = left.begin () + static_cast<std::ptrdiff_t> (done);
			const auto fromRight = right.begin () + static_cast<std::ptrdiff_t> (done);
			const auto to = static_cast<std::ptrdiff_t> (piece);
			std::vector<Sample> kernelLeft, kernelRight, plainLeft, plainRight;
			runKernel (kernel, {from, from + to}, {fromRight, fromRight + to}, kernelLeft,
			           kernelRight, kernelRamp);
			runPlainOrder (plain, {from, from + to}, {fromRight, fromRight + to}, plainLeft,
			               plainRight, plainRamp);
			ASSERT_TRUE (sameBits (kernelLeft, plainLeft)) << what << ", piece at " << done;
			ASSERT_TRUE (sameBits (kernelRight, plainRight)) << what << ", piece at " << done;
			done += piece;
		}
		EXPECT_TRUE (sameState (kernel, plain)) << what;
		EXPECT_EQ (kernelRamp.level, plainRamp.level) << what;
	}

	template <typename Sample>
	void expectEveryActivity (unsigned seed)
	{
		std::mt19937 random (seed);
		std::vector<Activity> activities;
		// Both channels with the same bands: every one of the 64 choices (0 to 6 stages).
		for (unsigned bands = 0; bands < 64; ++bands)
			activities.push_back ({bands, bands});
		// Slots set apart by hand: channels with different bands and different counts.
		std::uniform_int_distribution<unsigned> anyBands (0, 63);
		for (int i = 0; i < 24; ++i)
			activities.push_back ({anyBands (random), anyBands (random)});

		// Short pieces where the pipeline fills and drains within the piece, longer ones, and
		// empty ones.
		std::uniform_int_distribution<size_t> shortPiece (0, 12);
		std::uniform_int_distribution<size_t> longPiece (13, 150);
		for (const Activity& activity : activities)
		{
			std::vector<size_t> pieces;
			size_t total = 0;
			for (int i = 0; i < 12; ++i)
			{
				pieces.push_back (i % 3 == 2 ? longPiece (random) : shortPiece (random));
				total += pieces.back ();
			}
			const std::vector<double> left = noise (total, random);
			const std::vector<double> right = noise (total, random);
			expectPlainOrder<Sample> (engineWith (activity, random), left, right, pieces,
			                          "bands " + std::to_string (activity.left) + "/" +
			                              std::to_string (activity.right));
			if (HasFatalFailure ())
				return;
		}
	}
};

TEST_P (BlockKernel, EveryChoiceOfBandsAndPiecesFollowsThePlainOrder64)
{
	expectEveryActivity<double> (1);
}

TEST_P (BlockKernel, EveryChoiceOfBandsAndPiecesFollowsThePlainOrder32)
{
	expectEveryActivity<float> (2);
}

// Silence through zero state: only the denormal offset moves the sections.
TEST_P (BlockKernel, SilenceFromZeroStateCarriesTheDenormalOffset)
{
	std::mt19937 random (3);
	EqEngine start = engineWith ({63, 63}, random);
	start.clearState ();
	const std::vector<double> silence (300, 0.0);
	expectPlainOrder<double> (start, silence, silence, {1, 2, 297}, "silence");
	expectPlainOrder<float> (start, silence, silence, {300}, "silence");
}

// Once the level reproduces itself exactly it stays, and the kernels may apply it as a constant;
// a level one step away from that, or still gliding, must follow the recursion.
TEST_P (BlockKernel, SettledAndGlidingLevelsFollowTheRecursion)
{
	const double pole = std::exp ((1000.0 / 50.0) * (-2.2 / 44100.0));
	const double targetShare = 1.2 * (1.0 - pole);
	double settled = 1.2;
	double previous = 0.0;
	for (int i = 0; i < 100000 && settled != previous; ++i)
	{
		previous = settled;
		settled = targetShare + settled * pole;
	}
	ASSERT_EQ (targetShare + settled * pole, settled);

	std::mt19937 random (5);
	const std::vector<double> left = noise (200, random);
	const std::vector<double> right = noise (200, random);
	for (const Activity& activity : {Activity {0, 0}, Activity {63, 63}})
	{
		const EqEngine start = engineWith (activity, random);
		for (const double level : {settled, std::nextafter (settled, 0.0), 0.5})
		{
			const OutputRamp ramp {targetShare, pole, level};
			const std::string what = "level " + std::to_string (level);
			expectPlainOrder<double> (start, left, right, {3, 197}, what, ramp);
			expectPlainOrder<float> (start, left, right, {200}, what, ramp);
		}
	}
}

// A block of nothing changes nothing, and neither does a negative count.
TEST_P (BlockKernel, EmptyBlockLeavesStateAndLevel)
{
	std::mt19937 random (4);
	EqEngine engine = engineWith ({63, 63}, random);
	engine.simdPath = GetParam ();
	const EqEngine before = engine;
	OutputRamp ramp {0.1, 0.9, 0.5};
	double work[1] = {0.25};
	double out[1] = {-1.0};
	for (const int32 count : {0, -3})
		engine.runActiveSlots (work, work, out, out, count, ramp);
	EXPECT_TRUE (sameState (engine, before));
	EXPECT_EQ (ramp.level, 0.5);
	EXPECT_EQ (out[0], -1.0);
}

INSTANTIATE_TEST_SUITE_P (EachInstructionSet, BlockKernel, testing::ValuesIn (availablePaths ()),
                          pathName);

//--- the processor with each path forced, against the straightforward model

/** A random value for a random parameter, with the values that switch bands on and off or put
    them at 0 dB often enough to matter. */
void randomChange (std::mt19937& random, kvhost::ParameterChanges& changes, PlugParams& params)
{
	const auto& table = parameterTable ();
	const ParamSpec& entry = table[std::uniform_int_distribution<size_t> (0, table.size () - 1) (random)];
	const double special[] = {0.0, 0.5, 1.0};
	const double value = std::uniform_int_distribution<int> (0, 3) (random) == 0
	                         ? special[std::uniform_int_distribution<int> (0, 2) (random)]
	                         : std::uniform_real_distribution<double> (0.0, 1.0) (random);
	changes.add (entry.id, value);
	if (entry.id == ParamIds::kBypass)
		params.bypass = value > 0.5;
	else if (entry.id == ParamIds::kLevel)
		params.level = value;
	else if (entry.id == ParamIds::kRange)
		params.range = value;
	else
	{
		BandParams& band = params.bands[(entry.id - ParamIds::kBandBase) / ParamIds::kBandStride];
		switch ((entry.id - ParamIds::kBandBase) % ParamIds::kBandStride)
		{
			case 0: band.gain = value; break;
			case 1: band.frequency = value; break;
			case 2: band.q = value; break;
			default: band.enabled = value > 0.5; break;
		}
	}
}

class ProcessorPath : public testing::TestWithParam<SimdPath>
{
};

// Blocks up to 600 samples on work buffers of 256: longer blocks run in pieces.
TEST_P (ProcessorPath, MatchesTheStraightforwardModelWithAutomationSilenceAndPieces)
{
	for (const int32 sampleSize : {kSample32, kSample64})
	{
		SCOPED_TRACE (testing::Message () << "sample size " << sampleSize);
		std::mt19937 random (11 + sampleSize);
		const double rate = 48000.0;
		const int32 maxBlock = 600;
		auto processor = kvtest::activeProcessor (rate, 256, sampleSize);
		processor->engine.simdPath = GetParam ();
		kvtest::ReferenceEqualiser reference (rate);
		kvhost::ProcessBuffers buffers (sampleSize, maxBlock);
		std::uniform_real_distribution<double> sample (-1.0, 1.0);

		for (int block = 0; block < 60; ++block)
		{
			kvhost::ParameterChanges changes;
			const int count = std::uniform_int_distribution<int> (0, 6) (random);
			for (int i = 0; i < count; ++i)
				randomChange (random, changes, reference.params);
			// Bypass now and then only, so that most blocks filter.
			if (reference.params.bypass && block % 5 != 0)
			{
				changes.add (ParamIds::kBypass, 0.0);
				reference.params.bypass = false;
			}
			reference.parametersChanged ();

			const int32 n = std::uniform_int_distribution<int32> (1, maxBlock) (random);
			const bool silent = block % 9 == 4;
			std::vector<double> left (static_cast<size_t> (n)), right (static_cast<size_t> (n));
			for (int32 i = 0; i < n; ++i)
			{
				buffers.setInput (0, i, silent ? 0.0 : sample (random));
				buffers.setInput (1, i, silent ? 0.0 : sample (random));
				left[i] = buffers.input (0, i);
				right[i] = buffers.input (1, i);
			}
			// A block flagged silent is skipped, unless the filters still ring from earlier sound.
			const bool skipped = silent && !reference.rings ();
			processor->process (buffers.data (n, &changes, silent ? 3 : 0));
			if (!skipped)
				reference.process (left, right);
			for (int32 i = 0; i < n; ++i)
			{
				const auto expected = [&] (double x) {
					return skipped ? 0.0 : sampleSize == kSample32 ? double (float (x)) : x;
				};
				ASSERT_EQ (buffers.output (0, i), expected (left[i])) << "block " << block << ", " << i;
				ASSERT_EQ (buffers.output (1, i), expected (right[i])) << "block " << block << ", " << i;
			}
		}
	}
}

INSTANTIATE_TEST_SUITE_P (EachInstructionSet, ProcessorPath, testing::ValuesIn (availablePaths ()),
                          pathName);

} // namespace
} // namespace kv
