// The controller as a host sees it through the loaded module.
#include "moduletestenv.h"

#include "textconvert.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A refusal comes back as the marker text, so each case below is a single string comparison.
std::string valueText (IEditController* controller, ParamID id, ParamValue value)
{
	String128 text {};
	if (controller->getParamStringByValue (id, value, text) != kResultOk)
		return "<refused>";
	return kvhost::toUtf8 (text);
}

TEST (ModuleController, EnumeratesTheParameterSet)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	IEditController* controller = plugin.instance->controller ();
	ASSERT_NE (controller, nullptr);
	// There are 25 parameters, but ids run up to 26. Index and id part ways, as the cases below
	// show (index 5 is id 6, index 24 is id 26).
	ASSERT_EQ (controller->getParameterCount (), 25);

	struct Expected
	{
		int32 index;
		ParamID id;
		const char* title;
		const char* units;
		int32 stepCount;
		double defaultValue;
		int32 flags;
	};
	// This is a sample of entries, not the whole set. The pair {4, 4} then {5, 6} shows that id 5
	// is not a parameter, which the refused text for id 5 below confirms.
	const Expected cases[] = {
	    {0, 0, "Bypass", "", 1, 0.0, 65537},
	    {1, 1, "Level", "dB", 0, 0.75, 1},
	    {2, 2, "Range", "%", 0, 1.0, 1},
	    {4, 4, "Freq_LF", "Hz", 0, 0.5, 1},
	    {5, 6, "ChanStatus_LF", "", 1, 1.0, 1},
	    {8, 9, "Q_MF1", "", 0, 0.50514998, 1},
	    {22, 23, "Gain_HF", "dB", 0, 0.5, 1},
	    {24, 26, "ChanStatus_HF", "", 1, 1.0, 1},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.title);
		ParameterInfo info {};
		ASSERT_EQ (controller->getParameterInfo (c.index, info), kResultOk);
		EXPECT_EQ (info.id, c.id);
		EXPECT_EQ (kvhost::toUtf8 (info.title), c.title);
		EXPECT_EQ (kvhost::toUtf8 (info.shortTitle), "");
		EXPECT_EQ (kvhost::toUtf8 (info.units), c.units);
		EXPECT_EQ (info.stepCount, c.stepCount);
		EXPECT_NEAR (info.defaultNormalizedValue, c.defaultValue, 1e-8);
		// Flags are compared as raw numbers, so any added or dropped flag fails the test.
		EXPECT_EQ (info.flags, c.flags);
		EXPECT_EQ (info.unitId, 0);
	}
}

TEST (ModuleController, ValueTextsAndTypedValues)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	IEditController* controller = plugin.instance->controller ();
	EXPECT_EQ (valueText (controller, 1, 0.75), "0.0");
	EXPECT_EQ (valueText (controller, 4, 1.0), "2000");
	EXPECT_EQ (valueText (controller, 17, 0.50514998), "3.20");
	// A value just below the centre of id 3 prints as "-0.0": the sign survives rounding to one
	// decimal.
	EXPECT_EQ (valueText (controller, 3, 0.49999), "-0.0");
	// For Bypass, exactly 0.5 still reads Off and 0.51 reads On, so the switch turns on only above
	// the midpoint.
	EXPECT_EQ (valueText (controller, 0, 0.5), "Off");
	EXPECT_EQ (valueText (controller, 0, 0.51), "On");
	// Id 5 lies inside the id range but belongs to no parameter, and the controller must refuse it
	// rather than print something.
	EXPECT_EQ (valueText (controller, 5, 0.5), "<refused>");

	ParamValue value = -1.0;
	String128 typed {};
	const char16_t text[] = u"100000";
	// std::end includes the literal's terminating zero, so the copied text ends with its zero
	// character.
	std::copy (std::begin (text), std::end (text), typed);
	ASSERT_EQ (controller->getParamValueByString (24, typed, value), kResultOk);
	// The typed text "100000" comes back as 1.0, the top of the normalized range.
	EXPECT_EQ (value, 1.0);
}

TEST (ModuleController, ProcessorAndControllerAreConnected)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	FUnknownPtr<IConnectionPoint> component (plugin.instance->component ());
	FUnknownPtr<IConnectionPoint> controller (plugin.instance->controller ());
	ASSERT_TRUE (component && controller);
	// Connected points refuse a second connection to the same peer only when already taken;
	// a disconnect from the right peer succeeds, from a wrong one fails.
	EXPECT_EQ (component->disconnect (controller), kResultOk);
	// Once the peer has been disconnected, a second disconnect from it must fail.
	EXPECT_NE (component->disconnect (controller), kResultOk);
	// Reconnecting leaves the instance connected, as it was, when it is torn down.
	EXPECT_EQ (component->connect (controller), kResultOk);
}

} // namespace
