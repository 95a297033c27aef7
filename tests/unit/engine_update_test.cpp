#include "engine/eqengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

constexpr double kRate = 48000.0;
constexpr double kInf = std::numeric_limits<double>::infinity ();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN ();
constexpr int kLF = 0, kMF1 = 1, kMF2 = 2, kMF4 = 4, kHF = 5;

// Every member the update writes, and the filter state, bit for bit. (The kept inputs of the
// previous run are not results: they hold the values as delivered.)
bool sameBits (const EqEngine& a, const EqEngine& b)
{
	const auto same = [] (const auto& x, const auto& y) { return std::memcmp (&x, &y, sizeof x) == 0; };
	return same (a.slotGain, b.slotGain) && same (a.slotFrequency, b.slotFrequency) &&
	       same (a.slotQ, b.slotQ) && same (a.slotEnabled, b.slotEnabled) &&
	       same (a.rangeFactor, b.rangeFactor) && same (a.levelTarget, b.levelTarget) &&
	       same (a.slotB0, b.slotB0) && same (a.slotB1, b.slotB1) && same (a.slotB2, b.slotB2) &&
	       same (a.slotA1, b.slotA1) && same (a.slotA2, b.slotA2) && same (a.slotW1, b.slotW1) &&
	       same (a.slotW2, b.slotW2);
}

EqEngine updated (const PlugParams& params, double sampleRate = kRate)
{
	EqEngine engine;
	engine.updateCoefficients (params, sampleRate);
	return engine;
}

// Every band boosted or cut, so that every slot is designed.
PlugParams everyBandActive ()
{
	PlugParams params;
	for (int b = 0; b < kNumBands; ++b)
	{
		params.bands[b].gain = b % 2 ? 0.8 : 0.3;
		params.bands[b].frequency = 0.1 + 0.15 * b;
		params.bands[b].q = 0.2 * b;
	}
	params.range = 0.7;
	return params;
}

TEST (CoefficientUpdate, DefaultsDesignNothing)
{
	const EqEngine engine = updated (PlugParams {});
	EXPECT_EQ (engine.levelTarget, 1.0);
	EXPECT_EQ (engine.rangeFactor, 1.0);
	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		EXPECT_FALSE (engine.isSlotActive (slot)) << slot;
		const BiquadCoefficients set = engine.coefficients (slot);
		for (const double value : {set.b0, set.b1, set.b2, set.a1, set.a2})
			EXPECT_EQ (value, 0.0) << slot;
	}
}

TEST (CoefficientUpdate, FrequencyMappingsAtTheirKnownPoints)
{
	struct Case
	{
		int band;
		double normalized;
		double hz;
	};
	const Case cases[] = {
	    {kMF1, 0.5, 799.9999999999999}, {kMF4, 1.0, 15999.999999999996}, {kMF2, 0.0, 40.0},
	    {kHF, 0.5, 3000.0},             {kHF, 1.0, 18000.0},               {kHF, 0.0, 500.0},
	    {kLF, 0.5, 200.00000000000003}, {kLF, 1.0, 2000.000000000001},     {kLF, 0.0, 20.0},
	};
	for (const auto& c : cases)
	{
		PlugParams params;
		params.bands[c.band].frequency = c.normalized;
		const EqEngine engine = updated (params);
		EXPECT_EQ (engine.slotFrequency[c.band], c.hz) << "band " << c.band;
		EXPECT_EQ (engine.slotFrequency[c.band + kNumBands], c.hz) << "band " << c.band;
	}
}

TEST (CoefficientUpdate, GainQAndLevelMappings)
{
	PlugParams params;
	params.bands[kMF1].gain = 0.0;
	params.bands[kMF1].q = 0.0;
	params.bands[kMF2].gain = 1.0;
	params.bands[kMF2].q = 1.0;
	params.level = 0.0;
	EqEngine engine = updated (params);
	EXPECT_EQ (engine.slotGain[kMF1], -16.0);
	EXPECT_EQ (engine.slotGain[kMF2], 16.0);
	EXPECT_EQ (engine.slotQ[kMF1], 1.0);
	EXPECT_NEAR (engine.slotQ[kMF2], 10.0, 1e-14);
	EXPECT_EQ (engine.levelTarget, 0.015848931924611134);

	params.level = 1.0;
	EXPECT_EQ (updated (params).levelTarget, 3.981071705534973);
}

TEST (CoefficientUpdate, RangeFactorNeverFallsBelowAHundredth)
{
	const std::pair<double, double> cases[] = {
	    {0.0, 0.01}, {0.005, 0.01}, {0.01, 0.01}, {0.25, 0.25}, {1.0, 1.0}};
	for (const auto& [range, factor] : cases)
	{
		PlugParams params;
		params.range = range;
		EXPECT_EQ (updated (params).rangeFactor, factor) << range;
	}
}

TEST (CoefficientUpdate, RightChannelCarriesTheLeftSettings)
{
	const EqEngine engine = updated (everyBandActive ());
	for (int b = 0; b < kNumBands; ++b)
	{
		const int right = b + kNumBands;
		EXPECT_EQ (engine.slotGain[right], engine.slotGain[b]);
		EXPECT_EQ (engine.slotFrequency[right], engine.slotFrequency[b]);
		EXPECT_EQ (engine.slotQ[right], engine.slotQ[b]);
		EXPECT_EQ (engine.slotEnabled[right], engine.slotEnabled[b]);
		const BiquadCoefficients left = engine.coefficients (b);
		const BiquadCoefficients copy = engine.coefficients (right);
		EXPECT_EQ (std::memcmp (&left, &copy, sizeof left), 0) << "band " << b;
		EXPECT_NE (left.b1, 0.0) << "band " << b;
	}
}

TEST (CoefficientUpdate, RangeScalesTheGainBeforeTheDesign)
{
	PlugParams params;
	params.range = 0.5;
	params.bands[kMF2].gain = 0.875;  // +12 dB, designed as +6 dB
	const EqEngine engine = updated (params);
	EXPECT_EQ (engine.slotGain[kMF2], 12.0);

	EqEngine direct;
	direct.designPeaking (kMF2, 6.0, 799, engine.slotFrequency[kMF2] / engine.slotQ[kMF2], kRate);
	const BiquadCoefficients expected = direct.coefficients (kMF2);
	const BiquadCoefficients actual = engine.coefficients (kMF2);
	EXPECT_EQ (std::memcmp (&actual, &expected, sizeof actual), 0);
}

// The centre is truncated to whole hertz; the bandwidth comes from the untruncated frequency.
TEST (CoefficientUpdate, PeakingCentreIsTruncatedBandwidthIsNot)
{
	PlugParams params;
	params.bands[kMF1].gain = 0.75;
	params.bands[kMF1].q = 0.3;
	params.bands[kMF1].frequency = std::log (1234.9 / 40.0) / 5.991464547107982;
	const EqEngine engine = updated (params);
	const double frequency = engine.slotFrequency[kMF1];
	ASSERT_NEAR (frequency, 1234.9, 1e-9);
	const double q = engine.slotQ[kMF1];

	const auto designed = [&] (int16 centre, double bandwidth) {
		EqEngine direct;
		direct.designPeaking (kMF1, 8.0, centre, bandwidth, kRate);
		return direct.coefficients (kMF1);
	};
	const BiquadCoefficients actual = engine.coefficients (kMF1);
	const BiquadCoefficients truncated = designed (1234, frequency / q);
	EXPECT_EQ (std::memcmp (&actual, &truncated, sizeof actual), 0);
	EXPECT_NE (actual.a1, designed (1235, frequency / q).a1);
	EXPECT_NE (actual.a1, designed (1234, 1234.0 / q).a1);
}

TEST (CoefficientUpdate, SwitchedOffBandIsDesignedButNotActive)
{
	PlugParams params = everyBandActive ();
	params.bands[kMF2].enabled = false;
	const EqEngine engine = updated (params);
	EXPECT_EQ (engine.slotEnabled[kMF2], 0);
	EXPECT_FALSE (engine.isSlotActive (kMF2));
	EXPECT_NE (engine.slotB0[kMF2], 0.0);
	EXPECT_TRUE (engine.isSlotActive (kMF1));
}

TEST (CoefficientUpdate, BandBackAtZeroDecibelsKeepsItsLastSet)
{
	PlugParams params = everyBandActive ();
	EqEngine engine;
	engine.updateCoefficients (params, kRate);
	const BiquadCoefficients before = engine.coefficients (kMF4);

	params.bands[kMF4].gain = 0.5;
	params.bands[kMF4].frequency = 0.9;
	engine.updateCoefficients (params, kRate);
	const BiquadCoefficients after = engine.coefficients (kMF4);
	EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0);
	EXPECT_FALSE (engine.isSlotActive (kMF4));
	EXPECT_FALSE (engine.isSlotActive (kMF4 + kNumBands));
}

TEST (CoefficientUpdate, FilterStateIsLeftAlone)
{
	EqEngine engine;
	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		engine.slotW1[slot] = 0.125 * slot;
		engine.slotW2[slot] = -0.5 * slot;
	}
	engine.updateCoefficients (everyBandActive (), kRate);
	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		EXPECT_EQ (engine.slotW1[slot], 0.125 * slot);
		EXPECT_EQ (engine.slotW2[slot], -0.5 * slot);
	}
}

// A state stream or a host can deliver values outside 0..1 or NaN. They are mapped as the
// nearest end of the range and NaN as the parameter's default.
struct OddValue
{
	const char* field;
	double PlugParams::*global;  // or null for a band field
	double BandParams::*band;
	double raw;
	double mappedAs;
};

TEST (CoefficientUpdate, OddNormalizedValuesMapAsTheirUsableValue)
{
	const OddValue cases[] = {
	    {"gain", nullptr, &BandParams::gain, 2.0, 1.0},
	    {"gain", nullptr, &BandParams::gain, -kInf, 0.0},
	    {"gain", nullptr, &BandParams::gain, kNaN, 0.5},
	    {"frequency", nullptr, &BandParams::frequency, 2.0, 1.0},
	    {"frequency", nullptr, &BandParams::frequency, -0.5, 0.0},
	    {"frequency", nullptr, &BandParams::frequency, kInf, 1.0},
	    {"frequency", nullptr, &BandParams::frequency, kNaN, 0.5},
	    {"q", nullptr, &BandParams::q, -3.0, 0.0},
	    {"q", nullptr, &BandParams::q, 1e300, 1.0},
	    {"q", nullptr, &BandParams::q, kNaN, 0.50515},
	    {"level", &PlugParams::level, nullptr, 7.0, 1.0},
	    {"level", &PlugParams::level, nullptr, -kInf, 0.0},
	    {"level", &PlugParams::level, nullptr, kNaN, 0.75},
	    {"range", &PlugParams::range, nullptr, 1.5, 1.0},
	    {"range", &PlugParams::range, nullptr, -1.0, 0.0},
	    {"range", &PlugParams::range, nullptr, kNaN, 1.0},
	};
	for (const auto& c : cases)
		for (const double rate : {44100.0, 32000.0})
		{
			PlugParams odd = everyBandActive ();
			PlugParams usable = odd;
			if (c.global)
			{
				odd.*c.global = c.raw;
				usable.*c.global = c.mappedAs;
			}
			else
				for (int b = 0; b < kNumBands; ++b)
				{
					odd.bands[b].*c.band = c.raw;
					usable.bands[b].*c.band = c.mappedAs;
				}
			EXPECT_TRUE (sameBits (updated (odd, rate), updated (usable, rate)))
			    << c.field << " " << c.raw << " at " << rate;
		}
}

// Where the analog band's gain at the Nyquist frequency equals the edge gain, one intermediate
// of the peaking design is 0 times infinity. This Q setting of a -16 dB band at 44100 Hz lands
// exactly there and gave NaN coefficients (and NaN output from then on).
TEST (CoefficientUpdate, PeakingBandWithItsEdgeAtTheNyquistGainStaysFinite)
{
	PlugParams params;
	params.bands[kMF1].gain = 0.0;
	params.bands[kMF1].frequency = 0.975;
	params.bands[kMF1].q = 0.010482518447930921;
	const BiquadCoefficients set = updated (params, 44100).coefficients (kMF1);

	double nearbyQ = params.bands[kMF1].q;
	for (int i = 0; i < 300; ++i)
		nearbyQ = std::nextafter (nearbyQ, 1.0);
	params.bands[kMF1].q = nearbyQ;
	const BiquadCoefficients nearby = updated (params, 44100).coefficients (kMF1);

	// So close to the singular point the neighbours themselves agree only to about 1e-8.
	EXPECT_NEAR (set.b0, nearby.b0, 1e-7);
	EXPECT_NEAR (set.b1, nearby.b1, 1e-7);
	EXPECT_NEAR (set.b2, nearby.b2, 1e-7);
	EXPECT_NEAR (set.a1, nearby.a1, 1e-7);
	EXPECT_NEAR (set.a2, nearby.a2, 1e-7);
}

//--- the update redoes only what changed; its results are those of a full recomputation

/** A value for a normalized field: mostly ordinary, often one that matters to the mapping or to
    the kept results (0 dB, the ends, -0, out of range, not a number). */
double automationValue (std::mt19937& random)
{
	const double odd[] = {0.5, 0.0, -0.0, 1.0, 1.5, -0.25, kNaN, kInf};
	if (std::uniform_int_distribution<int> (0, 2) (random) == 0)
		return odd[std::uniform_int_distribution<size_t> (0, std::size (odd) - 1) (random)];
	return std::uniform_real_distribution<double> (0.0, 1.0) (random);
}

void changeOneField (std::mt19937& random, PlugParams& params)
{
	const int field = std::uniform_int_distribution<int> (0, 4 * kNumBands + 1) (random);
	if (field == 4 * kNumBands)
		params.level = automationValue (random);
	else if (field == 4 * kNumBands + 1)
		params.range = automationValue (random);
	else
	{
		BandParams& band = params.bands[field / 4];
		switch (field % 4)
		{
			case 0: band.gain = automationValue (random); break;
			case 1: band.frequency = automationValue (random); break;
			case 2: band.q = automationValue (random); break;
			default: band.enabled = !band.enabled; break;
		}
	}
}

bool sameSet (const BiquadCoefficients& a, const BiquadCoefficients& b)
{
	return std::memcmp (&a, &b, sizeof a) == 0;
}

// After every update of a long random sequence (single and several changes, sample rate
// changes, designs called directly in between), the engine holds what a fresh engine updated
// once with the same values holds. The exception is the one the update itself makes: a slot at
// 0 dB keeps the set it had, so its expected set is tracked.
TEST (CoefficientUpdate, AutomationSequencesGiveTheResultsOfAFullRecomputation)
{
	for (unsigned seed = 1; seed <= 4; ++seed)
	{
		std::mt19937 random (seed);
		EqEngine engine;
		for (int32 slot = 0; slot < kNumSlots; ++slot)
		{
			engine.slotW1[slot] = 0.01 * slot;
			engine.slotW2[slot] = -0.02 * slot;
		}
		const EqEngine start = engine;
		BiquadCoefficients expected[kNumSlots];
		PlugParams params = everyBandActive ();
		double rate = kRate;

		for (int step = 0; step < 500; ++step)
		{
			const int changes = std::uniform_int_distribution<int> (0, 3) (random);
			for (int i = 0; i < changes; ++i)
				changeOneField (random, params);
			if (step % 97 == 50)
				rate = rate == kRate ? 96000.0 : kRate;
			if (step % 41 == 20)
			{
				// A design from outside the update, for example a test or a tool.
				const int32 slot = std::uniform_int_distribution<int32> (0, kNumSlots - 1) (random);
				engine.designPeaking (slot, 5.0, 1000, 300.0, rate);
				expected[slot] = engine.coefficients (slot);
			}
			engine.updateCoefficients (params, rate);

			const EqEngine fresh = updated (params, rate);
			for (int32 slot = 0; slot < kNumSlots; ++slot)
				if (isNonZeroGain (fresh.slotGain[slot]))
					expected[slot] = fresh.coefficients (slot);

			EqEngine compared = fresh;
			for (int32 slot = 0; slot < kNumSlots; ++slot)
			{
				compared.setCoefficients (slot, expected[slot]);
				compared.slotW1[slot] = start.slotW1[slot];
				compared.slotW2[slot] = start.slotW2[slot];
			}
			ASSERT_TRUE (sameBits (engine, compared)) << "seed " << seed << ", step " << step;
		}
	}
}

// The kept result of a function stands for an identical argument only: 0 and -0 differ (a
// tangent of -0 is -0), and NaN is never the same.
TEST (KeptResults, ReusedOnlyForTheIdenticalArgument)
{
	struct Case
	{
		double argument;
		bool computed;
	};
	const Case sequence[] = {{0.25, true}, {0.25, false}, {0.5, true}, {0.0, true}, {-0.0, true},
	                         {-0.0, false}, {kNaN, true}, {kNaN, true}, {0.5, true}};
	RecalledResult kept;
	int calls = 0;
	const auto counted = [&calls] (double x) {
		++calls;
		return std::tan (x);
	};
	for (const Case& c : sequence)
	{
		const int before = calls;
		const double result = kept (c.argument, counted);
		EXPECT_EQ (calls - before, c.computed ? 1 : 0) << c.argument;
		const double direct = std::tan (c.argument);
		EXPECT_EQ (std::memcmp (&result, &direct, sizeof result), 0) << c.argument;
	}
}

} // namespace
} // namespace kv
