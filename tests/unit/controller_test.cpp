/*
 * Tests PlugController, the plug-in's edit controller, as a host would drive it: which parameters
 * it lists, how values turn into text and typed text back into values, how it follows the
 * processor's state stream, how a whole-record gesture reaches the component handler, and its
 * lifecycle and interfaces. The InitializedController fixture calls initialize with an SDK
 * HostApplication before each test and terminate after it, so each test starts from the
 * parameters' defaults. States are fed in as the bytes that writePlugParams produces, wrapped in a
 * MemoryStream. Many checks compare against the entry order of parameterTable, which the
 * controller is expected to mirror.
 */
#include "controller/plugcontroller.h"
#include "params/parameters.h"
#include "params/statestream.h"

#include "editrecorder.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kv {
namespace {

using Vst::ParamID;
using Vst::ParamValue;
using SdkString = std::basic_string<Vst::TChar>;

// The SDK's character type is char16_t, or the 16-bit wchar_t with MinGW.
std::u16string utf16 (const Vst::TChar* text)
{
	// The string is read up to its first zero unit, so it must be terminated.
	return std::u16string (reinterpret_cast<const char16_t*> (text));
}

SdkString sdk (const std::u16string& text)
{
	// Copies unit by unit back into the SDK's character type; data () of the result is
	// zero-terminated, as the TChar* calls below need.
	return SdkString (text.begin (), text.end ());
}

bool startsWith (const std::u16string& text, const std::u16string& prefix)
{
	// A text shorter than the prefix compares unequal rather than reading past its end.
	return text.compare (0, prefix.size (), prefix) == 0;
}

std::vector<char> stateBytes (const PlugParams& record)
{
	MemoryStream stream;
	// EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
	// returns a value.
	EXPECT_EQ (writePlugParams (&stream, record), kResultOk);
	// Copies the written bytes out so that they outlive the local stream.
	return std::vector<char> (stream.getData (), stream.getData () + stream.getSize ());
}

// A record in which every field that has a parameter holds a value of its own.
PlugParams distinctRecord ()
{
	// Starts from a default record, so fields with no parameter keep their defaults.
	PlugParams record;
	record.bypass = true;
	record.level = 0.25;
	record.range = 0.375;
	for (int band = 0; band < kNumBands; ++band)
	{
		// The per-band offsets keep every value apart: band 2 holds gain 0.12, frequency 0.32 and
		// q 0.62.
		record.bands[band].gain = 0.1 + 0.01 * band;
		record.bands[band].frequency = 0.3 + 0.01 * band;
		record.bands[band].q = 0.6 + 0.01 * band;
		// Even bands on and odd bands off, so both switch states get checked.
		record.bands[band].enabled = band % 2 == 0;
	}
	return record;
}

class InitializedController : public ::testing::Test
{
protected:
	// ASSERT here stops the test before any check runs against an uninitialised controller.
	void SetUp () override { ASSERT_EQ (controller->initialize (host), kResultOk); }
	// Tests that already called terminate get a second call here.
	void TearDown () override { controller->terminate (); }

	tresult loadState (std::vector<char> bytes)
	{
		// The vector is taken by value, so its buffer lives until setComponentState returns.
		MemoryStream stream (bytes.data (), static_cast<TSize> (bytes.size ()));
		return controller->setComponentState (&stream);
	}

	std::vector<ParamValue> values ()
	{
		// One value per table entry, in table order, so two calls compare element by element and
		// show any change.
		std::vector<ParamValue> result;
		for (const ParamSpec& entry : parameterTable ())
			result.push_back (controller->getParamNormalized (entry.id));
		return result;
	}

	std::u16string text (ParamID id, ParamValue normalized)
	{
		// Zeroed so that utf16 finds a terminator even if nothing is written.
		Vst::String128 string {};
		EXPECT_EQ (controller->getParamStringByValue (id, normalized, string), kResultOk);
		return utf16 (string);
	}

	Vst::HostApplication hostApplication;  // not reference counted: owned here
	FUnknown* host = &hostApplication;
	// owned adopts the reference that new gives, so the IPtr releases the controller when the
	// fixture is destroyed.
	IPtr<PlugController> controller = owned (new PlugController);
};

// ---------------------------------------------------------------------------------------------
// What a host enumerates

using ControllerParameters = InitializedController;

// Defaults by title. Level 0.75 maps to 0 dB on its -36 to 12 dB range (-36 + 48 * 0.75 = 0). The
// Q default 0.50514998 is log10 (3.2), because Q runs logarithmically from 1 to 10.
ParamValue expectedDefault (const std::u16string& title)
{
	if (title == u"Level")
		return 0.75;
	if (title == u"Range")
		return 1.0;
	// Gain 0.5 is 0 dB on -16 to 16 dB; for band 0, frequency 0.5 is 200 Hz, the geometric middle
	// of 20 to 2000 Hz.
	if (startsWith (title, u"Gain_") || startsWith (title, u"Freq_"))
		return 0.5;
	if (startsWith (title, u"Q_"))
		return 0.50514998;
	if (startsWith (title, u"ChanStatus_"))
		return 1.0;
	// After all the other titles, only Bypass is left.
	return 0.0; // Bypass
}

std::u16string expectedUnits (const std::u16string& title)
{
	if (title == u"Level" || startsWith (title, u"Gain_"))
		return u"dB";
	if (title == u"Range")
		return u"%";
	if (startsWith (title, u"Freq_"))
		return u"Hz";
	return u""; // Q and toggles
}

TEST_F (ControllerParameters, EnumeratesTheTableInOrder)
{
	ASSERT_EQ (controller->getParameterCount (), static_cast<int32> (kNumParameters));
	for (int32 index = 0; index < static_cast<int32> (kNumParameters); ++index)
	{
		const ParamSpec& entry = parameterTable ()[static_cast<size_t> (index)];
		Vst::ParameterInfo info {};
		ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);
		const std::u16string title = utf16 (info.title);
		SCOPED_TRACE (std::string (title.begin (), title.end ()));
		EXPECT_EQ (info.id, entry.id);
		EXPECT_EQ (title, entry.title);
		EXPECT_EQ (utf16 (info.shortTitle), u"");
		EXPECT_EQ (utf16 (info.units), expectedUnits (title));
		// Switches have one step and continuous parameters none.
		EXPECT_EQ (info.stepCount, entry.kind == ParamKind::toggle ? 1 : 0);
		EXPECT_NEAR (info.defaultNormalizedValue, expectedDefault (title), 1e-8);
		// No state has arrived yet, so each value still equals the listed default.
		EXPECT_EQ (controller->getParamNormalized (info.id), info.defaultNormalizedValue);
		// Index 0 is Bypass: 65537 is kCanAutomate (1) plus kIsBypass (1 << 16); every other
		// parameter carries only kCanAutomate.
		EXPECT_EQ (info.flags, index == 0 ? 65537 : 1);
		EXPECT_EQ (info.unitId, Vst::kRootUnitId);
	}
}

TEST_F (ControllerParameters, IndexOutsideTheSetIsRefused)
{
	// Negative, one past the end, and far beyond.
	for (int32 index : {-1, static_cast<int32> (kNumParameters), 1000})
	{
		Vst::ParameterInfo info {};
		info.id = 99;
		EXPECT_EQ (controller->getParameterInfo (index, info), kResultFalse) << index;
		// A refused call must leave the caller's struct untouched.
		EXPECT_EQ (info.id, 99u);
	}
	// After terminate the parameters are gone, so even index 0 is refused.
	controller->terminate ();
	Vst::ParameterInfo info {};
	EXPECT_EQ (controller->getParameterInfo (0, info), kResultFalse);
}

TEST_F (ControllerParameters, IndicesAroundTheMissingIdentifiers)
{
	struct Case
	{
		int32 index;
		ParamID id;
		std::u16string title;
	};
	// Ids skip 5 and 25, where the outer bands have no Q: index 5 maps to id 6, and index 24 to id
	// 26.
	for (const Case& c : {Case {0, 0, u"Bypass"}, Case {4, 4, u"Freq_LF"},
	                      Case {5, 6, u"ChanStatus_LF"}, Case {23, 24, u"Freq_HF"},
	                      Case {24, 26, u"ChanStatus_HF"}})
	{
		Vst::ParameterInfo info {};
		ASSERT_EQ (controller->getParameterInfo (c.index, info), kResultOk);
		EXPECT_EQ (info.id, c.id) << c.index;
		EXPECT_EQ (utf16 (info.title), c.title) << c.index;
	}
}

TEST_F (ControllerParameters, IdentifiersWithoutParameter)
{
	// 5 and 25 are the gaps, 27 is just past the last id, and 1000 is far out.
	for (ParamID id : {5u, 25u, 27u, 1000u})
	{
		Vst::String128 string {};
		EXPECT_EQ (controller->getParamStringByValue (id, 0.5, string), kResultFalse) << id;
		SdkString typed = sdk (u"1");
		ParamValue value = 0.25;
		EXPECT_EQ (controller->getParamValueByString (id, typed.data (), value), kResultFalse);
		// A refused parse leaves the output value as it was.
		EXPECT_EQ (value, 0.25);
		EXPECT_EQ (controller->setParamNormalized (id, 0.5), kResultFalse) << id;
		EXPECT_EQ (controller->getParamNormalized (id), 0.0) << id;
		// For unknown ids, both conversions hand back the value they were given.
		EXPECT_EQ (controller->normalizedParamToPlain (id, 0.3), 0.3) << id;
		EXPECT_EQ (controller->plainParamToNormalized (id, 7.0), 7.0) << id;
	}
}

TEST_F (ControllerParameters, ConversionsGoThroughTheParameterObjects)
{
	// Each conversion uses the parameter's own mapping: a logarithmic frequency scale, a
	// logarithmic Q scale, and linear ranges for Level and Range.
	EXPECT_NEAR (controller->normalizedParamToPlain (ParamIds::frequency (0), 0.5), 200.0, 1e-9);
	// The top of band 5's range has to land on exactly 1.0, within 1e-15.
	EXPECT_NEAR (controller->plainParamToNormalized (ParamIds::frequency (5), 18000.0), 1.0, 1e-15);
	EXPECT_NEAR (controller->plainParamToNormalized (ParamIds::q (3), 3.2), 0.50514998, 1e-8);
	EXPECT_EQ (controller->normalizedParamToPlain (ParamIds::kLevel, 0.75), 0.0);
	EXPECT_EQ (controller->plainParamToNormalized (ParamIds::kRange, 50.0), 0.5);
	// The bypass switch converts without rounding, so 0.7 stays 0.7.
	EXPECT_EQ (controller->normalizedParamToPlain (ParamIds::kBypass, 0.7), 0.7);
}

TEST_F (ControllerParameters, SetValuesAreClamped)
{
	// An out-of-range value is still accepted with kResultOk, but it is stored clamped.
	EXPECT_EQ (controller->setParamNormalized (ParamIds::kLevel, 1.5), kResultOk);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), 1.0);
	EXPECT_EQ (controller->setParamNormalized (ParamIds::gain (2), -0.5), kResultOk);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (2)), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Value texts and typed values

using ControllerValueText = InitializedController;

TEST_F (ControllerValueText, TextsAsTheHostShowsThem)
{
	// log10 (3.2), the Q default.
	const ParamValue qDefault = std::log (3.2) / std::log (10.0);
	struct Case
	{
		ParamID id;
		ParamValue normalized;
		std::u16string text;
	};
	// dB values show one decimal, Hz and % whole numbers, and Q two decimals. Gain 0.49999 is -16
	// + 32 * 0.49999 = -0.00032 dB and keeps its minus sign, while 0.4999999 shows as 0.0.
	// Switches read On only above 0.5.
	const Case cases[] = {
	    {ParamIds::kLevel, 0.75, u"0.0"},
	    {ParamIds::kLevel, 0.0, u"-36.0"},
	    {ParamIds::kLevel, 1.0, u"12.0"},
	    {ParamIds::kRange, 0.5, u"50"},
	    {ParamIds::kRange, 0.0, u"0"},
	    {ParamIds::gain (2), 0.5, u"0.0"},
	    {ParamIds::gain (0), 0.4999999, u"0.0"},
	    {ParamIds::gain (0), 0.49999, u"-0.0"},
	    {ParamIds::gain (5), 1.0, u"16.0"},
	    {ParamIds::frequency (0), 0.5, u"200"},
	    {ParamIds::frequency (0), 0.0, u"20"},
	    {ParamIds::frequency (0), 1.0, u"2000"},
	    {ParamIds::frequency (1), 0.5, u"800"},
	    {ParamIds::frequency (5), 0.5, u"3000"},
	    {ParamIds::q (3), qDefault, u"3.20"},
	    {ParamIds::q (3), 0.0, u"1.00"},
	    {ParamIds::q (3), 1.0, u"10.00"},
	    {ParamIds::kBypass, 0.5, u"Off"},
	    {ParamIds::kBypass, 0.51, u"On"},
	    {ParamIds::enabled (0), 0.5, u"Off"},
	    {ParamIds::enabled (5), 0.51, u"On"},
	};
	for (const Case& c : cases)
		EXPECT_EQ (text (c.id, c.normalized), c.text) << "id " << c.id << " at " << c.normalized;
}

// What people type for each kind of parameter, and what it becomes: units in any case, with
// or without a blank, "k" for thousands of Hz, signs, a decimal comma, values beyond the range
// at the range's end.
TEST_F (ControllerValueText, TypedValues)
{
	// Q 1.5 maps to log10 (1.5).
	const ParamValue qOf1_5 = std::log (1.5) / std::log (10.0);
	// Band 2 runs logarithmically from 40 to 16000 Hz, so 2500 Hz maps to ln (62.5) / ln (400),
	// about 0.69.
	const ParamValue freq2500 = std::log (2500.0 / 40.0) / std::log (16000.0 / 40.0);
	struct Case
	{
		ParamID id;
		std::u16string typed;
		ParamValue normalized;
	};
	// Worked values: Level -3 dB is (-3 + 36) / 48 = 0.6875; gain +4 is (4 + 16) / 32 = 0.625, -4
	// is 0.375, and .5 is 16.5 / 32 = 0.515625.
	const Case cases[] = {
	    // frequencies
	    {ParamIds::frequency (5), u"100000", 1.0},
	    {ParamIds::frequency (5), u"5", 0.0},
	    {ParamIds::frequency (5), u"-5", 0.0},
	    {ParamIds::frequency (2), u"800", 0.5},
	    {ParamIds::frequency (0), u" 200 Hz", 0.5},
	    {ParamIds::frequency (0), u"200hz ", 0.5},
	    {ParamIds::frequency (2), u"2.5k", freq2500},
	    {ParamIds::frequency (2), u"2.5 kHz", freq2500},
	    {ParamIds::frequency (2), u"2,5K", freq2500},
	    {ParamIds::frequency (2), u"2.5KHZ", freq2500},
	    {ParamIds::frequency (2), u"2500 Hz", freq2500},
	    {ParamIds::frequency (2), u"1e300", 1.0},
	    // gains and the output level
	    {ParamIds::kLevel, u"0", 0.75},
	    {ParamIds::kLevel, u"-3 dB", 0.6875},
	    {ParamIds::kLevel, u"+12dB", 1.0},
	    {ParamIds::gain (1), u"-16", 0.0},
	    {ParamIds::gain (1), u"+4", 0.625},
	    {ParamIds::gain (1), u"-4,0 DB", 0.375},
	    {ParamIds::gain (1), u"1e3", 1.0},
	    {ParamIds::gain (1), u"-1e300", 0.0},
	    {ParamIds::gain (1), u".5", 0.515625},
	    // range
	    {ParamIds::kRange, u"50", 0.5},
	    {ParamIds::kRange, u"50 %", 0.5},
	    {ParamIds::kRange, u"25%", 0.25},
	    {ParamIds::kRange, u"150 %", 1.0},
	    // Q
	    {ParamIds::q (1), u"3.2", 0.50514998},
	    {ParamIds::q (1), u"1,5", qOf1_5},
	    {ParamIds::q (1), u"0", 0.0},
	    // switches: their value texts or a normalized value
	    {ParamIds::kBypass, u"1", 1.0},
	    {ParamIds::kBypass, u"On", 1.0},
	    {ParamIds::kBypass, u" off ", 0.0},
	    {ParamIds::enabled (3), u"0.25", 0.25},
	    {ParamIds::enabled (3), u"7", 1.0},
	};
	for (const Case& c : cases)
	{
		SdkString typed = sdk (c.typed);
		// -1 sits outside the range, so a call that reports success without writing still fails
		// the check.
		ParamValue normalized = -1.0;
		EXPECT_EQ (controller->getParamValueByString (c.id, typed.data (), normalized), kResultOk)
		    << "id " << c.id << " text " << std::string (c.typed.begin (), c.typed.end ());
		EXPECT_NEAR (normalized, c.normalized, 1e-8) << "id " << c.id << " text " << std::string (c.typed.begin (), c.typed.end ());
	}
}

// Text that is not a finite number in the parameter's own units is refused and changes nothing.
TEST_F (ControllerValueText, TextWithoutAFiniteNumberIsRefused)
{
	struct Case
	{
		ParamID id;
		std::u16string typed;
	};
	// Each of these 25 texts is tried on four parameters of different kinds; together with the 11
	// cases for units, that makes 111 cases.
	const std::u16string refusedEverywhere[] = {
	    u"nan", u"-nan", u"inf", u"-inf", u"Infinity", u"1e999", u"-1e999", u"abc", u"", u"  ", u"Hz 200",
	    u"\u22125", u"+", u"-", u".", u"+ 4", u"1.2.3", u"1,2,3", u"1.000,5", u"12\u00b5", u"25\xd800", u"3 4",
	    u"0x10", u"5e", u"on off"};
	// Texts that would parse in some other parameter's units.
	const Case refusedForTheUnits[] = {
	    {ParamIds::gain (2), u"3 Hz"}, {ParamIds::gain (2), u"3k"}, {ParamIds::gain (2), u"3 %"},
	    {ParamIds::kRange, u"50 dB"}, {ParamIds::frequency (2), u"1 kOhm"}, {ParamIds::frequency (2), u"1 MHz"},
	    {ParamIds::frequency (2), u"1 k Hz"}, {ParamIds::q (2), u"2 Hz"}, {ParamIds::q (2), u"2k"},
	    {ParamIds::kBypass, u"1 dB"}, {ParamIds::kLevel, u"On"}};
	std::vector<Case> cases (std::begin (refusedForTheUnits), std::end (refusedForTheUnits));
	for (ParamID id : {ParamIds::kBypass, ParamIds::kLevel, ParamIds::frequency (5), ParamIds::q (2)})
		for (const std::u16string& text : refusedEverywhere)
			cases.push_back ({id, text});
	for (const Case& c : cases)
	{
		SdkString typed = sdk (c.typed);
		// The sentinel must survive each refusal.
		ParamValue normalized = 0.125;
		EXPECT_EQ (controller->getParamValueByString (c.id, typed.data (), normalized), kResultFalse)
		    << "id " << c.id << " text " << std::string (c.typed.begin (), c.typed.end ());
		EXPECT_EQ (normalized, 0.125);
	}
	ParamValue normalized = 0.125;
	// A null string is refused in the same way.
	EXPECT_EQ (controller->getParamValueByString (ParamIds::kLevel, nullptr, normalized), kResultFalse);
	EXPECT_EQ (normalized, 0.125);
}

// ---------------------------------------------------------------------------------------------
// Following the processor's state

using ControllerComponentState = InitializedController;

// Before any state arrives the switches show the bands as the processor runs them (on), which is
// also their declared default; a state decides from then on, a band switched off included.
TEST_F (ControllerComponentState, BandSwitchesShowWhatPlaysThenFollowTheState)
{
	for (int band = 0; band < kNumBands; ++band)
		EXPECT_EQ (controller->getParamNormalized (ParamIds::enabled (band)), 1.0) << band;
	Vst::ParameterInfo info {};
	for (int32 index = 0; index < controller->getParameterCount (); ++index)
	{
		ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);
		// A step count of 1 marks the switches; Bypass defaults to off, and the band switches to
		// on.
		if (info.stepCount == 1)
			EXPECT_EQ (info.defaultNormalizedValue, info.id == ParamIds::kBypass ? 0.0 : 1.0) << index;
	}
	PlugParams record;
	record.bands[2].enabled = false;
	ASSERT_EQ (loadState (stateBytes (record)), kResultOk);
	for (int band = 0; band < kNumBands; ++band)
		EXPECT_EQ (controller->getParamNormalized (ParamIds::enabled (band)), band == 2 ? 0.0 : 1.0) << band;
	// A default record has every band on, so this load switches band 2 back on; each state
	// replaces the one before it.
	ASSERT_EQ (loadState (stateBytes (PlugParams {})), kResultOk);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::enabled (2)), 1.0);
}

TEST_F (ControllerComponentState, EveryParameterTakesItsField)
{
	const PlugParams record = distinctRecord ();
	ASSERT_EQ (loadState (stateBytes (record)), kResultOk);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::kBypass), 1.0);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), record.level);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::kRange), record.range);
	for (int band = 0; band < kNumBands; ++band)
	{
		const BandParams& stored = record.bands[band];
		EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (band)), stored.gain) << band;
		EXPECT_EQ (controller->getParamNormalized (ParamIds::frequency (band)), stored.frequency)
		    << band;
		// The outer bands have no Q parameter, so their stored q is not checked here.
		if (band > 0 && band < kNumBands - 1)
			EXPECT_EQ (controller->getParamNormalized (ParamIds::q (band)), stored.q) << band;
		EXPECT_EQ (controller->getParamNormalized (ParamIds::enabled (band)),
		           stored.enabled ? 1.0 : 0.0)
		    << band;
	}
}

TEST_F (ControllerComponentState, IncompleteStreamChangesNothing)
{
	// A distinct state goes in first, so that a partly applied short stream would show up as a
	// change.
	ASSERT_EQ (loadState (stateBytes (distinctRecord ())), kResultOk);
	const std::vector<ParamValue> before = values ();
	const std::vector<char> full = stateBytes (PlugParams {});
	// From empty up to one byte short of a full state, every truncated stream is refused.
	for (size_t length : {size_t (0), size_t (8), size_t (196), size_t (kStateSize - 1)})
	{
		EXPECT_EQ (loadState (std::vector<char> (full.begin (), full.begin () + length)), kResultFalse)
		    << length;
		EXPECT_EQ (values (), before) << length;
	}
	// A null stream is refused too.
	EXPECT_EQ (controller->setComponentState (nullptr), kResultFalse);
	EXPECT_EQ (values (), before);
}

TEST_F (ControllerComponentState, StoredValuesOutsideTheRangeAreClamped)
{
	struct Case
	{
		double stored, shown;
	};
	// Even 1e300 clamps to the top.
	for (const Case& c : {Case {1.7, 1.0}, Case {-0.3, 0.0}, Case {1e300, 1.0}})
	{
		PlugParams record;
		record.level = c.stored;
		record.bands[2].gain = c.stored;
		ASSERT_EQ (loadState (stateBytes (record)), kResultOk);
		EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), c.shown) << c.stored;
		EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (2)), c.shown) << c.stored;
	}
}

TEST_F (ControllerComponentState, ShelfQAndReservedFieldsChangeNothing)
{
	// The values that the distinct record produces become the reference.
	const PlugParams baseline = distinctRecord ();
	ASSERT_EQ (loadState (stateBytes (baseline)), kResultOk);
	const std::vector<ParamValue> expected = values ();

	// A default state in between means the next comparison can only pass if the altered load
	// itself sets every parameter.
	ASSERT_EQ (loadState (stateBytes (PlugParams {})), kResultOk);
	PlugParams altered = baseline;
	// Only shelf Qs and reserved fields differ from the baseline, and none of them has a
	// parameter.
	altered.bands[0].q = 0.0;
	altered.bands[kNumBands - 1].q = 1.0;
	for (double& value : altered.reservedValues)
		value = 0.9;
	for (bool& flag : altered.reservedFlags)
		flag = true;
	ASSERT_EQ (loadState (stateBytes (altered)), kResultOk);
	EXPECT_EQ (values (), expected);
}

// ---------------------------------------------------------------------------------------------
// Values set as one user gesture

using kvtest::EditRecorder;

using ControllerGesture = InitializedController;

TEST_F (ControllerGesture, EditsOnlyTheParametersThatChangeInOneBracket)
{
	EditRecorder handler;
	ASSERT_EQ (controller->setComponentHandler (&handler), kResultOk);
	// Starts from the controller's current values, so only the fields changed below differ.
	PlugParams target = controller->normalizedRecord ();
	target.level = 0.25;
	target.bands[2].q = 0.875;
	target.bands[5].enabled = false;
	target.bands[1].gain = std::nan ("");  // shows, and is sent as, the parameter's default
	target.bands[1].frequency = 0.0;
	// Moves gain 1 off its default, so that the NaN target (0.5) counts as a change.
	controller->setParamNormalized (ParamIds::gain (1), 0.125);

	controller->applyGesture (target);
	// All begins come first, then all performs, then all ends, in ascending id order: 1 is Level,
	// 7 and 8 are band 1's gain and frequency, 13 is band 2's Q, and 26 is band 5's switch.
	const std::vector<std::string> expected {
	    "b1", "b7", "b8", "b13", "b26", "p1", "p7", "p8", "p13", "p26", "e1", "e7", "e8", "e13", "e26"};
	EXPECT_EQ (handler.calls, expected);
	EXPECT_EQ (handler.performed, (std::vector<ParamValue> {0.25, 0.5, 0.0, 0.875, 0.0}));
	// Puts the NaN back as the default that was sent, so the record matches byte for byte.
	target.bands[1].gain = 0.5;
	EXPECT_EQ (stateBytes (controller->normalizedRecord ()), stateBytes (target));

	// What already plays needs no edit.
	handler.calls.clear ();
	controller->applyGesture (target);
	EXPECT_TRUE (handler.calls.empty ());
	// Detaches the handler before the local recorder is destroyed.
	controller->setComponentHandler (nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and identity

using ControllerLifecycle = InitializedController;

TEST_F (ControllerLifecycle, RepeatedInitializeRegistersNothing)
{
	// A second initialize must not register the parameters again.
	EXPECT_EQ (controller->initialize (host), kResultOk);
	EXPECT_EQ (controller->getParameterCount (), static_cast<int32> (kNumParameters));
}

TEST (ControllerWithoutHostContext, RepeatedInitializeRegistersNothing)
{
	IPtr<PlugController> controller = owned (new PlugController);
	// A null context is accepted, and it works twice as well.
	EXPECT_EQ (controller->initialize (nullptr), kResultOk);
	EXPECT_EQ (controller->initialize (nullptr), kResultOk);
	EXPECT_EQ (controller->getParameterCount (), static_cast<int32> (kNumParameters));
	controller->terminate ();
}

TEST_F (ControllerLifecycle, TerminateReleasesTheParameters)
{
	ASSERT_EQ (controller->setParamNormalized (ParamIds::kLevel, 0.1), kResultOk);
	EXPECT_EQ (controller->terminate (), kResultOk);
	// terminate empties the list; initializing again brings back the defaults, so Level reads 0.75
	// rather than 0.1.
	EXPECT_EQ (controller->getParameterCount (), 0);
	ASSERT_EQ (controller->initialize (host), kResultOk);
	EXPECT_EQ (controller->getParameterCount (), static_cast<int32> (kNumParameters));
	EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), 0.75);
}

TEST_F (ControllerLifecycle, NoStateOfItsOwn)
{
	MemoryStream stream;
	// The controller has no state of its own: nothing is written, and setState changes no value.
	EXPECT_EQ (controller->getState (&stream), kNotImplemented);
	EXPECT_EQ (stream.getSize (), 0);
	std::vector<char> bytes = stateBytes (distinctRecord ());
	MemoryStream full (bytes.data (), static_cast<TSize> (bytes.size ()));
	EXPECT_EQ (controller->setState (&full), kNotImplemented);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), 0.75);
}

TEST (ControllerIdentity, InterfacesAndTypeOfTheSdkBase)
{
	// Created with one reference, which is released at the end; the expected count of 0 there
	// shows that every query was balanced.
	FUnknown* instance = PlugController::createInstance (nullptr);
	ASSERT_NE (instance, nullptr);
	const struct
	{
		const TUID& iid;
		bool offered;
	} queries[] = {
	    {FUnknown::iid, true},
	    {IPluginBase::iid, true},
	    {Vst::IEditController::iid, true},
	    {Vst::IEditController2::iid, true},
	    {Vst::IConnectionPoint::iid, true},
	    {Vst::IUnitInfo::iid, false},
	    {Vst::IMidiMapping::iid, false},
	};
	for (const auto& query : queries)
	{
		FUnknown* answer = nullptr;
		EXPECT_EQ (instance->queryInterface (query.iid, reinterpret_cast<void**> (&answer)) == kResultOk,
		           query.offered);
		// Each interface obtained is released, to keep that count balanced.
		if (answer)
			answer->release ();
	}
	auto* controller = FCast<Vst::EditController> (instance);
	ASSERT_NE (controller, nullptr);
	// The class reports EditController's class id as its own.
	EXPECT_STREQ (controller->isA (), Vst::EditController::getFClassID ());
	EXPECT_EQ (instance->release (), 0u);
}

} // namespace
} // namespace kv
