// Reference coefficient sets of the band designs and the coefficient update, given to 12
// significant digits. They pin the constants and the evaluation order of every design.
#include "engine/eqengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kv {
namespace {

// Each design writes this one slot and the test reads it back; every case builds a fresh engine,
// so nothing in the other slots matters.
constexpr int32 kAnySlot = 3;

// Half a unit in the 12th significant digit, with a little room for the decimal rounding.
void expectTwelveDigits (double actual, double expected, const std::string& what)
{
	// The tolerance scales with the expected value: 1.0453154092 allows about 6.3e-12. An expected
	// 0.0 allows nothing, so those coefficients must come out exactly zero.
	EXPECT_NEAR (actual, expected, 6e-12 * std::fabs (expected)) << what;
}

void expectCoefficients (const BiquadCoefficients& actual, const BiquadCoefficients& expected,
                         const std::string& what)
{
	expectTwelveDigits (actual.b0, expected.b0, what + " b0");
	expectTwelveDigits (actual.b1, expected.b1, what + " b1");
	expectTwelveDigits (actual.b2, expected.b2, what + " b2");
	expectTwelveDigits (actual.a1, expected.a1, what + " a1");
	expectTwelveDigits (actual.a2, expected.a2, what + " a2");
}

struct PeakingExample
{
	double sampleRate;
	int16 centreHz;
	double bandwidthHz;
	double gainDb;
	BiquadCoefficients expected;
};

TEST (PeakingDesignExamples, MatchTheReferenceSets)
{
	// Each row gives the sample rate, the centre, the bandwidth in Hz and the gain in dB, then b0,
	// b1, b2, a1 and a2.
	const PeakingExample examples[] = {
	    {48000, 1000, 1000, 6,
	     {1.0453154092, -1.89757182325, 0.868580502911, -1.89509858269, 0.91142267154}},
	    {48000, 1000, 1000, -6,
	     {0.956649056545, -1.81294427119, 0.871911638842, -1.81531029444, 0.830926718643}},
	    {44100, 1000, 1000.0 / 3.0, 12,
	     {1.06634920289, -1.9395563405, 0.893023098657, -1.93664645667, 0.956462417718}},
	    {48000, 250, 250, -3,
	     {0.994391552346, -1.9607246637, 0.967383308844, -1.96079964459, 0.961849842079}},
	    {44100, 16000, 16000, 16,
	     {5.88805839644, -1.14418610504, -4.5304589517, -0.130375760592, -0.656210899715}},
	};
	for (const auto& example : examples)
	{
		// A new engine per case keeps an earlier design from leaking into the next one's
		// coefficients.
		EqEngine engine;
		engine.designPeaking (kAnySlot, example.gainDb, example.centreHz, example.bandwidthHz,
		                      example.sampleRate);
		expectCoefficients (engine.coefficients (kAnySlot), example.expected,
		                    std::to_string (example.centreHz) + " Hz, "
		                        + std::to_string (example.gainDb) + " dB");
	}
}

struct ShelfExample
{
	bool lowShelf;
	double sampleRate;
	double frequencyHz;
	double gainDb;
	double b0, b1, a1;
};

TEST (ShelfDesignExamples, MatchTheReferenceSets)
{
	const ShelfExample examples[] = {
	    {true, 48000, 200, 6, 1.00426121318, -0.985277530785, -0.990485620735},
	    {true, 48000, 200, -6, 0.995756867709, -0.986282859214, -0.981096867878},
	    {true, 48000, 200, 3, 1.00297220822, -0.980357004225, -0.983989661667},
	    {false, 48000, 3000, 6, 1.6441157889, -0.939152275589, -0.294700974961},
	    {false, 48000, 3000, -6, 0.608229667733, -0.179245876081, -0.571220276533},
	    {false, 44100, 18000, -2, 0.957949439948, 0.631574391093, 0.58911815722},
	    {false, 44100, 18000, 16, 1.14575074641, 0.797677217701, 0.944834063388},
	};
	for (const auto& example : examples)
	{
		EqEngine engine;
		engine.slotB2[kAnySlot] = 0.5;  // a shelf clears what a peaking design left here
		engine.slotA2[kAnySlot] = 0.5;
		if (example.lowShelf)
			engine.designLowShelf (kAnySlot, example.gainDb, example.frequencyHz, example.sampleRate);
		else
			engine.designHighShelf (kAnySlot, example.gainDb, example.frequencyHz,
			                        example.sampleRate);
		const std::string what = std::string (example.lowShelf ? "low" : "high") + " shelf "
		                         + std::to_string (example.frequencyHz) + " Hz, "
		                         + std::to_string (example.gainDb) + " dB";
		// b2 and a2 are expected as 0.0, which the zero tolerance turns into exact checks. Only
		// b0, b1 and a1 vary per shelf.
		expectCoefficients (engine.coefficients (kAnySlot),
		                    {example.b0, example.b1, 0.0, example.a1, 0.0}, what);
		// This reads the raw slot fields as well as the coefficients view, so the clearing is seen
		// where the 0.5 was planted.
		EXPECT_EQ (engine.slotB2[kAnySlot], 0.0) << what;
		EXPECT_EQ (engine.slotA2[kAnySlot], 0.0) << what;
	}
}

double cosTheta (double sampleRate)
{
	// The cosine of pi times (rate − 40) / rate. At 48000 that is pi × 47960 / 48000, an angle
	// just short of pi.
	return std::cos ((sampleRate - 40.0) * (1.0 / sampleRate) * 3.141592653589793);
}

TEST (ShelfDesignExamples, PrototypeOfASixDecibelShelf)
{
	// The cut's pair is checked to twelve digits; the boost's pair is then checked against it
	// rather than against separate numbers.
	const ShelfPrototype cut = EqEngine::shelfPrototype (-6.0, cosTheta (48000));
	expectTwelveDigits (cut.p1, 0.999044525009, "cut p1");
	expectTwelveDigits (cut.p2, 0.998093576758, "cut p2");

	const ShelfPrototype boost = EqEngine::shelfPrototype (6.0, cosTheta (48000));
	// A boost and a cut of equal size must give the same two values swapped. The check is exact,
	// so both must come from identical arithmetic.
	EXPECT_EQ (boost.p1, cut.p2);
	EXPECT_EQ (boost.p2, cut.p1);
}

TEST (ShelfDesignExamples, CutsBelowFourDecibelsShareThePoleOfFour)
{
	const ShelfPrototype three = EqEngine::shelfPrototype (-3.0, cosTheta (48000));
	const ShelfPrototype four = EqEngine::shelfPrototype (-4.0, cosTheta (48000));
	expectTwelveDigits (four.p2, 0.997722196594, "-4 dB p2");
	// A −3 dB cut must reuse the −4 dB cut's p2 bit for bit, while p1 still follows each gain
	// separately.
	EXPECT_EQ (three.p2, four.p2);
	expectTwelveDigits (three.p1, 0.998387438681, "-3 dB p1");
	expectTwelveDigits (four.p1, 0.998562803212, "-4 dB p1");
}

TEST (CoefficientUpdateExamples, PeakingBandAndSwitchedOffHighShelfAt48k)
{
	PlugParams params;
	// Band fields are normalized values; the trailing comments give what they mean in dB or Q.
	params.bands[2].gain = 0.6875;  // +6 dB
	params.bands[2].frequency = 0.5;
	params.bands[2].q = 0.0;        // Q 1
	params.bands[5].gain = 0.25;    // -8 dB
	params.bands[5].frequency = 1.0;
	params.bands[5].enabled = false;

	EqEngine engine;
	engine.updateCoefficients (params, 48000);

	// Each band's coefficients are expected twice, in slots six apart: band 2 in slots 2 and 8,
	// band 5 in slots 5 and 11.
	for (const int32 slot : {2, 8})
		expectCoefficients (engine.coefficients (slot),
		                    {1.03637569545, -1.91958011587, 0.893730898392, -1.91798175439,
		                     0.928508232364},
		                    "MF2 slot " + std::to_string (slot));
	for (const int32 slot : {5, 11})
	{
		expectCoefficients (engine.coefficients (slot),
		                    {0.869889925027, 0.697228077394, 0.0, 0.56629304769, 0.0},
		                    "HF slot " + std::to_string (slot));
		// A switched-off band still gets its shelf designed; only its enabled flag reads 0.
		EXPECT_EQ (engine.slotEnabled[slot], 0);
	}
}

TEST (CoefficientUpdateExamples, SmallestRangeScalesShelvesToAHundredth)
{
	PlugParams params;
	params.range = 0.0;
	params.bands[0].gain = 1.0;  // +16 dB at 20 Hz
	params.bands[0].frequency = 0.0;
	params.bands[5].gain = 0.0;  // -16 dB at 18000 Hz
	params.bands[5].frequency = 1.0;

	EqEngine engine;
	engine.updateCoefficients (params, 44100);

	// With range 0.0 the factor must be exactly 0.01, so ±16 dB bands act as ±0.16 dB.
	EXPECT_EQ (engine.rangeFactor, 0.01);
	expectCoefficients (engine.coefficients (0),
	                    {1.00000000000, -0.997520652532, 0.0, -0.997565905724, 0.0}, "LF");
	// The expected a1 equals the −2 dB, 18000 Hz, 44100 Hz high shelf's a1 above. This is
	// consistent with small cuts sharing the −4 dB pole.
	expectCoefficients (engine.coefficients (5),
	                    {0.996268281078, 0.592885877105, 0.0, 0.58911815722, 0.0}, "HF");
}

} // namespace
} // namespace kv
