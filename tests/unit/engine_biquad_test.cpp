/*
 * Tests the per-slot biquad of EqEngine. runBandSlot filters a buffer in place through one slot's
 * coefficients and its two state values, slotW1 and slotW2, adding 1e-18 to each input before the
 * recursion. The fixture gives every slot a random stable section and nonzero state, so each test
 * can also show that running one slot leaves the others alone. Hand-worked numbers pin the exact
 * arithmetic, and a sample-by-sample reference pins the order of operations. Split blocks show
 * that state carries across calls, and two tests check what clearState and clearAll each reset.
 */
#include "engine/eqengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kv {
namespace {

// Coefficients in the order b0, b1, b2, a1, a2, as short binary fractions so the worked examples
// below come out exact.
const BiquadCoefficients kExampleSet {0.5, 0.25, 0.125, -0.5, 0.25};

// An engine whose every slot holds its own stable coefficient set and some state, so that a
// slot touching anything but its own entries shows.
class BiquadSlot : public ::testing::Test
{
protected:
	void SetUp () override
	{
		std::mt19937 random (7);
		std::uniform_real_distribution<double> coefficient (-0.9, 0.9);
		for (int32 slot = 0; slot < kNumSlots; ++slot)
		{
			// a2 stays within ±0.81 and |a1| below 0.9·(1 + a2), inside the region |a2| < 1, |a1|
			// < 1 + a2 where the section is stable, so long noise runs stay bounded.
			const double a2 = coefficient (random) * 0.9;
			const double a1 = coefficient (random) * (1.0 + a2);
			engine.setCoefficients (
			    slot, {1.0 + coefficient (random), coefficient (random), coefficient (random), a1, a2});
			engine.slotW1[slot] = coefficient (random);
			engine.slotW2[slot] = coefficient (random);
		}
	}

	std::vector<double> noise (size_t count, unsigned seed) const
	{
		std::mt19937 random (seed);
		std::uniform_real_distribution<double> sample (-1.0, 1.0);
		std::vector<double> signal (count);
		for (auto& x : signal)
			x = sample (random);
		return signal;
	}

	EqEngine engine;
};

TEST_F (BiquadSlot, WorkedExampleImpulse)
{
	engine.setCoefficients (4, kExampleSet);
	engine.slotW1[4] = engine.slotW2[4] = 0.0;
	// Traced: 1 + 1e-18 rounds to 1, so w = 1 and y = 0.5; next w = 0.5 and y = 0.25 + 0.25 = 0.5;
	// then w = 1e-18 and y = 0.125 + 0.125 plus a negligible term, 0.25.
	double samples[] = {1.0, 0.0, 0.0};
	engine.runBandSlot (4, 3, samples);
	EXPECT_EQ (samples[0], 0.5);
	EXPECT_EQ (samples[1], 0.5);
	EXPECT_EQ (samples[2], 0.25);
}

TEST_F (BiquadSlot, SilenceThroughZeroStateCarriesTheDenormalOffset)
{
	engine.setCoefficients (4, kExampleSet);
	engine.slotW1[4] = engine.slotW2[4] = 0.0;
	// With zero input and state only the offset drives the section: w = 1e-18 gives 5e-19, then w
	// = 1.5e-18 gives 0.75e-18 + 0.25e-18, then w = 1.5e-18 gives 0.75e-18 + 0.375e-18 +
	// 0.125e-18.
	double samples[] = {0.0, 0.0, 0.0};
	engine.runBandSlot (4, 3, samples);
	EXPECT_DOUBLE_EQ (samples[0], 5e-19);
	EXPECT_DOUBLE_EQ (samples[1], 1e-18);
	EXPECT_DOUBLE_EQ (samples[2], 1.25e-18);
}

// The recursion written out sample by sample in the reference order; the slot's unrolled loop
// must agree with it bit for bit.
TEST_F (BiquadSlot, FollowsTheReferenceOrderBitForBit)
{
	for (const int32 count : {1, 2, 3, 4, 5, 7, 8, 64, 1001})
	{
		// The count both picks the slot and seeds the noise, so the reference and the engine see
		// the same input.
		const int32 slot = count % kNumSlots;
		const BiquadCoefficients c = engine.coefficients (slot);
		double w1 = engine.slotW1[slot];
		double w2 = engine.slotW2[slot];
		std::vector<double> expected = noise (count, count);
		for (auto& x : expected)
		{
			// The parentheses fix the grouping of the sums, since floating-point results depend on
			// it.
			const double w = (x + 1e-18) - (c.a2 * w2 + c.a1 * w1);
			x = (c.b0 * w + c.b1 * w1) + c.b2 * w2;
			w2 = w1;
			w1 = w;
		}

		std::vector<double> samples = noise (count, count);
		engine.runBandSlot (slot, count, samples.data ());
		EXPECT_EQ (samples, expected) << count << " samples";
		EXPECT_EQ (engine.slotW1[slot], w1);
		EXPECT_EQ (engine.slotW2[slot], w2);
	}
}

TEST_F (BiquadSlot, BlocksOfAnySizeGiveTheOutputOfOneLongBlock)
{
	constexpr int32 slot = 7;
	// Every trial starts from a copy of this engine, so all splits begin from identical state.
	const EqEngine start = engine;
	std::vector<double> whole = noise (5000, 11);
	engine.runBandSlot (slot, static_cast<int32> (whole.size ()), whole.data ());

	std::mt19937 random (3);
	// Sizes include 0, so empty calls in mid-stream are exercised too; the min below keeps the
	// last piece inside the buffer.
	std::uniform_int_distribution<int32> blockSize (0, 70);
	for (int trial = 0; trial < 20; ++trial)
	{
		EqEngine split = start;
		std::vector<double> pieces = noise (5000, 11);
		int32 done = 0;
		const int32 total = static_cast<int32> (pieces.size ());
		while (done < total)
		{
			const int32 count = std::min (blockSize (random), total - done);
			split.runBandSlot (slot, count, pieces.data () + done);
			done += count;
		}
		ASSERT_EQ (pieces, whole) << "trial " << trial;
		EXPECT_EQ (split.slotW1[slot], engine.slotW1[slot]);
		EXPECT_EQ (split.slotW2[slot], engine.slotW2[slot]);
	}
}

TEST_F (BiquadSlot, EmptyOrNegativeCountChangesNothing)
{
	for (const int32 count : {0, -1, -4})
	{
		const EqEngine before = engine;
		double samples[] = {0.25, -0.5, 0.75, 1.0};
		// With a count of 0 or below, no sample may be written and no state may advance.
		engine.runBandSlot (2, count, samples);
		EXPECT_EQ (samples[0], 0.25);
		EXPECT_EQ (samples[3], 1.0);
		EXPECT_EQ (engine.slotW1[2], before.slotW1[2]);
		EXPECT_EQ (engine.slotW2[2], before.slotW2[2]);
	}
}

TEST_F (BiquadSlot, SlotTouchesOnlyItsOwnState)
{
	const EqEngine before = engine;
	std::vector<double> samples = noise (37, 5);
	engine.runBandSlot (3, 37, samples.data ());
	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		if (slot == 3)
			continue;
		EXPECT_EQ (engine.slotW1[slot], before.slotW1[slot]) << slot;
		EXPECT_EQ (engine.slotW2[slot], before.slotW2[slot]) << slot;
	}
	// Running a slot must leave every coefficient array unchanged, compared element by element
	// through member pointers.
	for (const auto member : {&EqEngine::slotB0, &EqEngine::slotB1, &EqEngine::slotB2,
	                          &EqEngine::slotA1, &EqEngine::slotA2})
		EXPECT_TRUE (std::equal (std::begin (engine.*member), std::end (engine.*member),
		                         std::begin (before.*member)));
	// Without this check the test would also pass if runBandSlot did nothing.
	EXPECT_NE (engine.slotW1[3], before.slotW1[3]);
}

TEST_F (BiquadSlot, ActivationClearsStateAndKeepsCoefficients)
{
	const EqEngine before = engine;
	// B1 and A1 stand in for all coefficients, which clearState must keep.
	engine.clearState ();
	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		EXPECT_EQ (engine.slotW1[slot], 0.0);
		EXPECT_EQ (engine.slotW2[slot], 0.0);
		EXPECT_EQ (engine.slotB1[slot], before.slotB1[slot]);
		EXPECT_EQ (engine.slotA1[slot], before.slotA1[slot]);
	}
}

TEST_F (BiquadSlot, InitialisationClearsCoefficientsAndState)
{
	engine.clearAll ();
	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		const BiquadCoefficients set = engine.coefficients (slot);
		for (const double value : {set.b0, set.b1, set.b2, set.a1, set.a2, engine.slotW1[slot],
		                           engine.slotW2[slot]})
			EXPECT_EQ (value, 0.0) << slot;
	}
}

} // namespace
} // namespace kv
