// Properties of the shelving sections, measured on their magnitude responses.
#include "engine/eqengine.h"
#include "engine/magnituderesponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kv {
namespace {

// Every design goes into this one slot of a fresh engine, so the slot number only decides where
// the coefficients are read back from.
constexpr int32 kSlot = 6;
// 10 log10 (1 / e^-0.3): the prototype's distance from 0 dB at its own frequency.
const double kBandFrequencyDb = 10.0 * std::log10 (1.0 / 0.740818220681718);

// `low` chooses between the low and the high shelf design; the other fields feed the design
// unchanged.
struct Shelf
{
	bool low;
	double sampleRate;
	double frequencyHz;
	double gainDb;

	std::string name () const
	{
		return std::string (low ? "low" : "high") + " shelf " + std::to_string (frequencyHz)
		       + " Hz, " + std::to_string (gainDb) + " dB at " + std::to_string (sampleRate);
	}
	// A low shelf reaches its full gain at 0 Hz and a high shelf at the Nyquist frequency, for
	// example 24000 Hz at 48000. `farEndHz` is the opposite end.
	double shelfEndHz () const { return low ? 0.0 : sampleRate / 2; }
	double farEndHz () const { return low ? sampleRate / 2 : 0.0; }
};

// A new EqEngine for each call means no earlier design can leak into this one.
BiquadCoefficients design (const Shelf& shelf)
{
	EqEngine engine;
	if (shelf.low)
		engine.designLowShelf (kSlot, shelf.gainDb, shelf.frequencyHz, shelf.sampleRate);
	else
		engine.designHighShelf (kSlot, shelf.gainDb, shelf.frequencyHz, shelf.sampleRate);
	return engine.coefficients (kSlot);
}

// The shelf is redesigned on every call, so a loop over frequencies redesigns it once per point.
double responseDb (const Shelf& shelf, double frequencyHz)
{
	return 20.0 * std::log10 (magnitudeResponse (design (shelf), frequencyHz, shelf.sampleRate));
}

// Every entry runs through each of the table-driven tests below, so a new entry must meet all of
// them.
const Shelf kShelves[] = {
    {true, 48000, 200, 6},      {true, 48000, 200, -6},      {true, 44100, 20, 16},
    {true, 96000, 2000, -4},    {true, 192000, 700, 9},      {true, 8000, 2000, -16},
    {true, 384000, 20, 4.5},    {false, 48000, 3000, 6},     {false, 48000, 3000, -6},
    {false, 44100, 18000, 16},  {false, 44100, 18000, -4},   {false, 96000, 500, 12},
    {false, 192000, 9000, -10}, {false, 384000, 18000, 16},  {false, 40000, 18000, -8},
};

TEST (ShelfDesign, FullGainAtItsEndAndThePrototypeStepAtItsFrequency)
{
	for (const auto& shelf : kShelves)
	{
		EXPECT_NEAR (responseDb (shelf, shelf.shelfEndHz ()), shelf.gainDb, 1e-9) << shelf.name ();
		// The step at the shelf frequency has the sign of the gain: 10 log10 (e^0.3) = 3 / ln 10,
		// about 1.3029 dB, up for a boost and down for a cut.
		const double towardsGain = shelf.gainDb > 0 ? kBandFrequencyDb : -kBandFrequencyDb;
		EXPECT_NEAR (responseDb (shelf, shelf.frequencyHz), towardsGain, 1e-6) << shelf.name ();
	}
}

TEST (ShelfDesign, ReferenceShelvesAtBothEnds)
{
	const Shelf lowBoost {true, 48000, 200, 6};
	EXPECT_NEAR (responseDb (lowBoost, 0), 6.0, 0.00005);
	// This value is kBandFrequencyDb, which the reference check pins to four decimals.
	EXPECT_NEAR (responseDb (lowBoost, 200), 1.3029, 0.00005);
	EXPECT_NEAR (responseDb (lowBoost, 24000), -0.0041, 0.00005);

	const Shelf highCut {false, 48000, 3000, -6};
	EXPECT_NEAR (responseDb (highCut, 0), 0.0041, 0.00005);
	EXPECT_NEAR (responseDb (highCut, 3000), -1.3029, 0.00005);
	EXPECT_NEAR (responseDb (highCut, 24000), -6.0, 0.00005);
}

TEST (ShelfDesign, SmallShelvesStepLessAtTheirFrequency)
{
	// With 3 dB the step is 1.0503 dB, less than the 1.3029 dB of a 6 dB shelf.
	EXPECT_NEAR (responseDb ({true, 48000, 200, 3}, 200), 1.0503, 0.00005);
	EXPECT_NEAR (responseDb ({true, 48000, 200, 1}, 200), 0.40, 0.005);
	const Shelf highCut {false, 44100, 18000, -2};
	EXPECT_NEAR (responseDb (highCut, 18000), -0.7517, 0.00005);
	EXPECT_NEAR (responseDb (highCut, 22050), -2.0, 0.00005);
}

TEST (ShelfDesign, BoostIsTheReciprocalOfTheCut)
{
	for (const auto& shelf : kShelves)
	{
		Shelf boost = shelf;
		boost.gainDb = std::fabs (shelf.gainDb);
		Shelf cut = shelf;
		cut.gainDb = -std::fabs (shelf.gainDb);
		// There are 90 points from 0 Hz towards the Nyquist frequency. The sum in dB is zero
		// exactly when the two magnitudes are reciprocal.
		for (double f = 0.0; f <= shelf.sampleRate / 2; f += shelf.sampleRate / 2 / 89)
			EXPECT_NEAR (responseDb (boost, f) + responseDb (cut, f), 0.0, 1e-9)
			    << shelf.name () << " at " << f << " Hz";
	}
}

TEST (ShelfDesign, FarEndKeepsOnlyASmallResidualOfTheOppositeSign)
{
	for (const auto& shelf : kShelves)
	{
		const double residual = responseDb (shelf, shelf.farEndHz ());
		EXPECT_LT (std::fabs (residual), 0.05) << shelf.name ();
		// A product of zero or below means the residual is zero or opposite to the gain. For
		// example, +6 dB low shelf at 24000 Hz gives -0.0041 dB.
		EXPECT_LE (residual * shelf.gainDb, 0.0) << shelf.name ();
	}
}

// The pole is designed for 4 dB whenever the shelf is smaller, so the split must not jump.
TEST (ShelfDesign, FourDecibelSplitIsContinuous)
{
	for (const bool low : {true, false})
		for (const double sign : {1.0, -1.0})
		{
			const Shelf atFour {low, 48000, 1000, sign * 4.0};
			// 1e-9 dB below the split must move the response by no more than 1e-8 dB anywhere.
			const Shelf justBelow {low, 48000, 1000, sign * (4.0 - 1e-9)};
			for (const double f : {0.0, 500.0, 1000.0, 5000.0, 24000.0})
				EXPECT_NEAR (responseDb (justBelow, f), responseDb (atFour, f), 1e-8)
				    << atFour.name () << " at " << f << " Hz";
		}
}

TEST (ShelfDesign, TinyShelfIsFiniteAndNearlyFlat)
{
	for (const bool low : {true, false})
		for (const double gainDb : {1e-9, -1e-15, 1e-300})
		{
			// Even 1e-300 dB must still give a finite response within 1e-8 dB of flat.
			const Shelf shelf {low, 48000, 1000, gainDb};
			for (const double f : {0.0, 1000.0, 24000.0})
				EXPECT_NEAR (responseDb (shelf, f), 0.0, 1e-8) << shelf.name ();
		}
}

// The transformation needs the band below the prototype frequency, 20 Hz under the Nyquist
// frequency. The high shelf's top settings pass it at 36040 Hz and below, where the section
// had its pole on or outside the unit circle; such a shelf is placed at the prototype frequency.
TEST (ShelfDesign, ShelfAboveThePrototypeFrequencySitsAtIt)
{
	for (const double rate : {8000.0, 11025.0, 22050.0, 32000.0, 36000.0, 36040.0})
		for (const double gainDb : {16.0, -16.0, 2.0})
		{
			// The prototype frequency lies 20 Hz under the Nyquist frequency, for example 3980 Hz
			// at 8000. The frequencies tried below include 18000 Hz, which lies above the Nyquist
			// frequency at the lower rates.
			const Shelf atPrototype {false, rate, rate / 2 - 20, gainDb};
			const BiquadCoefficients expected = design (atPrototype);
			for (const double frequencyHz : {rate / 2 - 20, rate / 2 - 1, rate / 2, 18000.0})
			{
				const Shelf shelf {false, rate, frequencyHz, gainDb};
				const BiquadCoefficients set = design (shelf);
				EXPECT_EQ (set.b0, expected.b0) << shelf.name ();
				EXPECT_EQ (set.b1, expected.b1) << shelf.name ();
				EXPECT_EQ (set.a1, expected.a1) << shelf.name ();
				// Besides matching the clamped design bit for bit, a1 must stay below 1 in size.
				EXPECT_LT (std::fabs (set.a1), 1.0) << shelf.name ();
				// Clamping must not cost the full gain at the Nyquist frequency.
				EXPECT_NEAR (responseDb (shelf, rate / 2), gainDb, 1e-9) << shelf.name ();
			}
		}
}

TEST (ShelfDesign, ShelfJustBelowThePrototypeFrequencyIsItsOwn)
{
	// At 36100 Hz the prototype frequency is 18030 Hz, so 18000 Hz stays below it and keeps its
	// own design with the usual step.
	const BiquadCoefficients below = design ({false, 36100, 18000, -16});
	const BiquadCoefficients atPrototype = design ({false, 36100, 18030, -16});
	EXPECT_NE (below.a1, atPrototype.a1);
	EXPECT_NEAR (responseDb ({false, 36100, 18000, -16}, 18000), -kBandFrequencyDb, 1e-6);
}

} // namespace
} // namespace kv
