/*
 * Checks the linear and exponential range parameters, which map a plain value between a minimum
 * and a maximum onto the host's 0 to 1 scale. The tests cover the ParameterInfo each constructor
 * fills in, the default converted through each class's own mapping, both mappings at and beyond
 * their ends, text output at a set precision, parsing of typed text, and the class ID given to
 * type queries. The helpers convert between std::u16string and the SDK's character type, and build
 * parameters with a chosen range and precision.
 */
#include "controller/rangeparameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kv {
namespace {

using Vst::ParamValue;

// The SDK's character type is char16_t, or the 16-bit wchar_t with MinGW.
std::u16string utf16 (const Vst::TChar* text)
{
	// Both SDK character types are 16 bits wide, so the buffer reads as char16_t up to its
	// terminator.
	return std::u16string (reinterpret_cast<const char16_t*> (text));
}

std::basic_string<Vst::TChar> sdk (const std::u16string& text)
{
	// Copies element by element between the two 16-bit character types.
	return std::basic_string<Vst::TChar> (text.begin (), text.end ());
}

std::u16string textOf (const Vst::Parameter& parameter, ParamValue normalized)
{
	Vst::String128 text;
	parameter.toString (normalized, text);
	return utf16 (text);
}

KvRangeParameter linear (double min, double max, double def, int precision)
{
	// Id 7 with units "dB"; the setPrecision call below overrides the constructor's default.
	KvRangeParameter parameter (sdk (u"Linear").c_str (), 7, sdk (u"dB").c_str (), min, max,
	                            def, Vst::ParameterInfo::kCanAutomate);
	parameter.setPrecision (precision);
	return parameter;
}

KvExpRangeParameter exponential (double min, double max, double def, int precision)
{
	KvExpRangeParameter parameter (sdk (u"Exponential").c_str (), 8, nullptr, min, max, def,
	                               Vst::ParameterInfo::kCanAutomate);
	parameter.setPrecision (precision);
	return parameter;
}

TEST (RangeParameterConstruction, DescriptionFromTheArguments)
{
	const KvExpRangeParameter parameter (sdk (u"Freq_MF1").c_str (), 8, sdk (u"Hz").c_str (),
	                                     40.0, 16000.0, 800.0,
	                                     Vst::ParameterInfo::kCanAutomate |
	                                         Vst::ParameterInfo::kIsBypass);
	const Vst::ParameterInfo& info = parameter.getInfo ();
	EXPECT_EQ (info.id, 8u);
	EXPECT_EQ (utf16 (info.title), u"Freq_MF1");
	EXPECT_EQ (utf16 (info.shortTitle), u"");
	EXPECT_EQ (utf16 (info.units), u"Hz");
	EXPECT_EQ (info.stepCount, 0);
	// 65537 is kCanAutomate (1) plus kIsBypass (65536), so the flags pass through unchanged.
	EXPECT_EQ (info.flags, 65537);
	EXPECT_EQ (info.unitId, Vst::kRootUnitId);
	EXPECT_EQ (parameter.getMin (), 40.0);
	EXPECT_EQ (parameter.getMax (), 16000.0);
	// Without setPrecision, the precision is 4.
	EXPECT_EQ (parameter.getPrecision (), 4);
}

TEST (RangeParameterConstruction, AbsentUnitsAndOverlongTitle)
{
	const std::u16string longTitle (200, u'x');
	const KvRangeParameter parameter (sdk (longTitle).c_str (), 3, nullptr, -16.0, 16.0, 0.0, 1);
	// A String128 holds 127 characters plus the terminator, so a 200-character title keeps only
	// its first 127.
	EXPECT_EQ (utf16 (parameter.getInfo ().title), longTitle.substr (0, 127));
	EXPECT_EQ (utf16 (parameter.getInfo ().units), u"");
}

// The default is converted with the class's own mapping, into both the reported default and
// the current value.
TEST (RangeParameterConstruction, DefaultThroughTheOwnMapping)
{
	struct Case
	{
		double min, max, def, normalized;
	};
	// The exponential default is log(def/min) / log(max/min). For 20..2000 with 200 that is log 10
	// / log 100 = 0.5; for 1..10 with 3.2 it is log 3.2 / log 10 ≈ 0.50515.
	for (const Case& c : {Case {20.0, 2000.0, 200.0, 0.5}, Case {40.0, 16000.0, 800.0, 0.5},
	                      Case {500.0, 18000.0, 3000.0, 0.5}, Case {1.0, 10.0, 3.2, 0.50514998}})
	{
		const auto parameter = exponential (c.min, c.max, c.def, 0);
		EXPECT_NEAR (parameter.getInfo ().defaultNormalizedValue, c.normalized, 1e-8) << c.max;
		// The current value starts at the default.
		EXPECT_EQ (parameter.getNormalized (), parameter.getInfo ().defaultNormalizedValue);
	}
	// The linear default is (def − min) / (max − min), for example (0 + 36) / 48 = 0.75.
	for (const Case& c : {Case {-36.0, 12.0, 0.0, 0.75}, Case {0.0, 100.0, 100.0, 1.0},
	                      Case {-16.0, 16.0, 0.0, 0.5}})
	{
		const auto parameter = linear (c.min, c.max, c.def, 0);
		EXPECT_EQ (parameter.getInfo ().defaultNormalizedValue, c.normalized) << c.max;
		EXPECT_EQ (parameter.getNormalized (), c.normalized);
	}
}

TEST (RangeParameterMapping, ExponentialEndsAndCentre)
{
	const auto freqLF = exponential (20.0, 2000.0, 200.0, 0);
	EXPECT_EQ (freqLF.toPlain (0.0), 20.0);
	// Exact equalities pin the rounding of min × (max/min)^n: at n = 1 the result lands one unit
	// above 2000, and at 0.5 on 40..16000 just under 800. A rewritten formula that rounds
	// differently fails here.
	EXPECT_EQ (freqLF.toPlain (1.0), 2000.000000000001);
	EXPECT_EQ (exponential (40.0, 16000.0, 800.0, 0).toPlain (0.5), 799.9999999999999);
	const auto q = exponential (1.0, 10.0, 3.2, 2);
	EXPECT_NEAR (q.toNormalized (3.2), 0.50514998, 1e-8);
	EXPECT_NEAR (q.toPlain (q.toNormalized (3.2)), 3.2, 1e-12);
}

TEST (RangeParameterMapping, NeitherMappingClamps)
{
	const auto freqHF = exponential (500.0, 18000.0, 3000.0, 0);
	// Out-of-range input is not clamped: normalized 2 gives 500 × 36² = 648000, and 250 Hz, below
	// the minimum, gives a negative normalized value.
	EXPECT_NEAR (freqHF.toPlain (2.0), 648000.0, 1e-6);
	EXPECT_NEAR (freqHF.toNormalized (250.0), std::log (0.5) / std::log (36.0), 1e-15);
	const auto level = linear (-36.0, 12.0, 0.0, 1);
	// Linear results: −36 + 2 × 48 = 60, and (−84 + 36) / 48 = −1.
	EXPECT_EQ (level.toPlain (2.0), 60.0);
	EXPECT_EQ (level.toNormalized (-84.0), -1.0);
}

// A range that a derived class reports through the getters is the one the mapping uses.
TEST (RangeParameterMapping, ExponentialReadsTheVirtualGetters)
{
	struct Narrowed : KvExpRangeParameter
	{
		Narrowed ()
		: KvExpRangeParameter (sdk (u"Narrowed").c_str (), 1, nullptr, 10.0, 1000.0, 100.0, 1)
		{
		}
		// The overridden range 100..400 gives 100 × 4^0.5 = 200 at 0.5, so the mapping reads
		// getMin and getMax rather than the constructor arguments.
		ParamValue getMin () const override { return 100.0; }
		ParamValue getMax () const override { return 400.0; }
	};
	const Narrowed parameter;
	EXPECT_DOUBLE_EQ (parameter.toPlain (0.5), 200.0);
	EXPECT_DOUBLE_EQ (parameter.toNormalized (200.0), 0.5);
}

TEST (RangeParameterText, PlainValueWithThePrecision)
{
	struct Case
	{
		double min, max;
		bool exponential;
		int precision;
		ParamValue normalized;
		std::u16string text;
	};
	const Case cases[] = {
	    {-36.0, 12.0, false, 1, 0.75, u"0.0"},
	    {-36.0, 12.0, false, 1, 0.0, u"-36.0"},
	    {-36.0, 12.0, false, 1, 1.0, u"12.0"},
	    {0.0, 100.0, false, 0, 0.5, u"50"},
	    {0.0, 100.0, false, 0, 0.0, u"0"},
	    {-16.0, 16.0, false, 3, 0.75, u"8.000"},
	    {20.0, 2000.0, true, 0, 0.5, u"200"},
	    {20.0, 2000.0, true, 0, 1.0, u"2000"},
	    {40.0, 16000.0, true, 0, 0.5, u"800"},
	    {500.0, 18000.0, true, 0, 0.5, u"3000"},
	    {1.0, 10.0, true, 2, std::log (3.2) / std::log (10.0), u"3.20"},
	    {1.0, 10.0, true, 2, 0.0, u"1.00"},
	    {1.0, 10.0, true, 2, 1.0, u"10.00"},
	};
	for (const Case& c : cases)
	{
		// The default is set to the minimum, since only the mapping and the precision decide the
		// text.
		const std::u16string text =
		    c.exponential ? textOf (exponential (c.min, c.max, c.min, c.precision), c.normalized)
		                  : textOf (linear (c.min, c.max, c.min, c.precision), c.normalized);
		EXPECT_EQ (text, c.text) << c.min << ".." << c.max << " at " << c.normalized;
	}
}

// Only the linear class snaps near-zero values, at a threshold independent of the precision.
TEST (RangeParameterText, ZeroSnapping)
{
	// At precision 1, −3.2e-6 prints as "0.0" while −0.00032 keeps its sign as "-0.0". At
	// precision 6, the cut-off lies between −4.8e-5 and −5.2e-5.
	const auto gain = linear (-16.0, 16.0, 0.0, 1);
	EXPECT_EQ (textOf (gain, 0.4999999), u"0.0");  // plain -3.2e-6
	EXPECT_EQ (textOf (gain, 0.49999), u"-0.0");   // plain -0.00032
	// NaN prints as "0.0".
	EXPECT_EQ (textOf (gain, std::numeric_limits<double>::quiet_NaN ()), u"0.0");
	const auto fine = linear (-1.0, 1.0, 0.0, 6);
	EXPECT_EQ (textOf (fine, 0.5 - 2.4e-5), u"0.000000");   // plain -4.8e-5
	EXPECT_EQ (textOf (fine, 0.5 - 2.6e-5), u"-0.000052");  // plain -5.2e-5
	// 1e-5, inside the linear cut-off, still prints as "0.00001" on an exponential parameter.
	EXPECT_EQ (textOf (exponential (1e-5, 1.0, 0.5, 5), 0.0), u"0.00001");
}

TEST (RangeParameterText, TextThatWouldNotFitIsEmpty)
{
	// 1e300 at precision 0 needs 301 digits, more than the 128-character buffer holds, so the text
	// is empty.
	EXPECT_EQ (textOf (linear (0.0, 1e300, 0.0, 0), 1.0), u"");
}

TEST (RangeParameterTyping, ClampedAndConvertedWithTheOwnMapping)
{
	struct Case
	{
		double min, max;
		bool exponential;
		std::u16string text;
		ParamValue normalized;
	};
	// Typed values beyond the range clamp to 0 or 1: 100000 Hz and 5 Hz on 500..18000, and 100 dB
	// on −36..12. Trailing units such as " Hz" and a leading space are accepted.
	const Case cases[] = {
	    {500.0, 18000.0, true, u"100000", 1.0},
	    {500.0, 18000.0, true, u"5", 0.0},
	    {40.0, 16000.0, true, u"800", 0.5},
	    {20.0, 2000.0, true, u"200 Hz", 0.5},
	    {0.0, 100.0, false, u"50", 0.5},
	    {-36.0, 12.0, false, u" -36", 0.0},
	    {-36.0, 12.0, false, u"100", 1.0},
	};
	for (const Case& c : cases)
	{
		// The output starts at −1, outside 0..1, so a value left untouched would fail the check.
		ParamValue normalized = -1.0;
		const auto text = sdk (c.text);
		const bool read =
		    c.exponential ? exponential (c.min, c.max, c.min, 0).fromString (text.c_str (), normalized)
		                  : linear (c.min, c.max, c.min, 0).fromString (text.c_str (), normalized);
		EXPECT_TRUE (read);
		EXPECT_DOUBLE_EQ (normalized, c.normalized) << c.min << ".." << c.max;
	}
}

TEST (RangeParameterIdentity, TypeQueriesAnswerAsTheSdkClass)
{
	const auto gain = linear (-16.0, 16.0, 0.0, 1);
	const auto freq = exponential (20.0, 2000.0, 200.0, 0);
	// isA reports RangeParameter's class ID, so a check for that SDK class accepts both the linear
	// and the exponential parameter.
	EXPECT_STREQ (gain.isA (), Vst::RangeParameter::getFClassID ());
	EXPECT_STREQ (freq.isA (), Vst::RangeParameter::getFClassID ());
}

} // namespace
} // namespace kv
