#include "engine/eqengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace kv {
namespace {

constexpr double kRate = 48000.0;
constexpr double kInf = std::numeric_limits<double>::infinity ();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN ();
constexpr int kLF = 0, kMF1 = 1, kMF2 = 2, kMF4 = 4, kHF = 5;

bool sameBits (const EqEngine& a, const EqEngine& b)
{
	return std::memcmp (&a, &b, sizeof (EqEngine)) == 0;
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

} // namespace
} // namespace kv
