// The editor's workflow in the controller: one history entry per user gesture, undo and redo as
// bracketed host gestures, and A/B compare. The gestures below are the calls the editor's
// controls make (knob drags, handle drags, wheel notches, typed values, resets, switches).
#include "controller/plugcontroller.h"
#include "params/parameters.h"
#include "params/statestream.h"
#include "processortestkit.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

using Vst::ParamID;
using Vst::ParamValue;

// The host's side: logs every edit as "b3", "p3", "e3" and passes performed values on to a
// processor's next block, as a host does.
class ForwardingHost : public Vst::IComponentHandler
{
public:
	// Each call appends its letter and the parameter id to calls, so a test can check the order of
	// the whole exchange after clearing the log.
	tresult PLUGIN_API beginEdit (ParamID id) override { return log ("b" + std::to_string (id)); }
	// Queues the value in changes as well as logging it; the A/B state test hands these queued
	// values to a processor's next block.
	tresult PLUGIN_API performEdit (ParamID id, ParamValue value) override
	{
		changes.add (id, value);
		return log ("p" + std::to_string (id));
	}
	tresult PLUGIN_API endEdit (ParamID id) override { return log ("e" + std::to_string (id)); }
	tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
	{
		QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IComponentHandler)
		QUERY_INTERFACE (iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
		*obj = nullptr;
		return kNoInterface;
	}
	// Constant counts: the fixture holds this object as a member, so releasing it never deletes
	// it.
	uint32 PLUGIN_API addRef () override { return 1; }
	uint32 PLUGIN_API release () override { return 1; }

	/** The calls are one bracket: every begin, then every perform, then every end, each
	    parameter begun, performed and ended once. */
	bool onlyWholeBrackets () const
	{
		// Each call's kind is its position in "bpe" (b 0, p 1, e 2). The phase may only stay or
		// move forward, so b8 b7 p8 p7 e8 e7 passes, while b8 p8 b7 fails at b7 because 0 is less
		// than 1.
		std::vector<std::string> begun, performed, ended;
		const std::string order = "bpe";
		size_t phase = 0;
		for (const std::string& call : calls)
		{
			const size_t kind = order.find (call[0]);
			if (kind < phase)
				return false;
			phase = kind;
			(kind == 0 ? begun : kind == 1 ? performed : ended).push_back (call.substr (1));
		}
		// The three id lists must match in order as well as content, and a log with no begin at
		// all fails.
		return !begun.empty () && begun == performed && begun == ended;
	}

	std::vector<std::string> calls;
	kvhost::ParameterChanges changes;

private:
	tresult log (const std::string& call)
	{
		calls.push_back (call);
		return kResultOk;
	}
};

// Values are in parameterTable order, so index i always belongs to parameterTable()[i], as
// beforeLast relies on.
std::vector<ParamValue> valuesOf (PlugController& controller)
{
	std::vector<ParamValue> values;
	for (const ParamSpec& entry : parameterTable ())
		values.push_back (controller.getParamNormalized (entry.id));
	return values;
}

// The editor's calls for each kind of gesture.
void drag (PlugController& c, ParamID id, ParamValue to, int steps)
{
	// Read before beginEdit, so step i lands at from + (to - from) * i / steps. For example, 50
	// steps from 0.5 to 0.75 move 0.005 each and end at 0.75.
	const ParamValue from = c.getParamNormalized (id);
	c.beginEdit (id);
	for (int i = 1; i <= steps; ++i)
	{
		c.setParamNormalized (id, from + (to - from) * i / steps);
		// Performs what the controller stored, not the computed value, so any rounding or clamping
		// it applies is what the host receives.
		c.performEdit (id, c.getParamNormalized (id));
	}
	c.endEdit (id);
}

// Both parameters are begun before any perform and ended after all of them, as one gesture on two
// parameters. Each path starts from 0.5, whatever the current value is.
void handleDrag (PlugController& c, int band, ParamValue frequency, ParamValue gain)
{
	c.beginEdit (ParamIds::frequency (band));
	c.beginEdit (ParamIds::gain (band));
	for (int i = 1; i <= 10; ++i)
	{
		c.setParamNormalized (ParamIds::frequency (band), 0.5 + (frequency - 0.5) * i / 10);
		c.performEdit (ParamIds::frequency (band), c.getParamNormalized (ParamIds::frequency (band)));
		c.setParamNormalized (ParamIds::gain (band), 0.5 + (gain - 0.5) * i / 10);
		c.performEdit (ParamIds::gain (band), c.getParamNormalized (ParamIds::gain (band)));
	}
	c.endEdit (ParamIds::frequency (band));
	c.endEdit (ParamIds::gain (band));
}

/** One edit: a typed value, a reset, a switch's click, one wheel notch. */
void singleEdit (PlugController& c, ParamID id, ParamValue value)
{
	c.beginEdit (id);
	c.setParamNormalized (id, value);
	c.performEdit (id, c.getParamNormalized (id));
	c.endEdit (id);
}

class WorkflowController : public ::testing::Test
{
protected:
	void SetUp () override
	{
		// The order follows a host's: initialize first, then the processor's state, so the
		// controller's values match a processor's defaults, and only then the handler.
		ASSERT_EQ (controller->initialize (&hostContext), kResultOk);
		// As a host does: the processor's state first, then the edits.
		auto processor = kvtest::activeProcessor ();
		ASSERT_EQ (controller->setComponentState (kvtest::streamOf (kvtest::stateBytes (*processor))), kResultOk);
		controller->setComponentHandler (&host);
		// With an empty folder list, what the library finds does not depend on folders on the
		// machine running the code.
		controller->getPresetLibrary ().setFolders ({});
	}
	void TearDown () override
	{
		// The handler is detached first because host is declared after controller and is therefore
		// destroyed before it.
		controller->setComponentHandler (nullptr);
		controller->terminate ();
	}

	Vst::HostApplication hostContext;
	// owned takes the first reference; the IPtr releases it when the fixture ends.
	IPtr<PlugController> controller = owned (new PlugController);
	ForwardingHost host;
};

// expected lists id, before and after in the order the history entry stores them; a row with an
// empty list would skip the exact checks and keep only the undo and redo ones.
struct GestureCase
{
	const char* name;
	std::function<void (PlugController&)> gesture;
	std::vector<ParameterChange> expected;
};

// Failures and row names show the row's name instead of its bytes.
void PrintTo (const GestureCase& row, std::ostream* out)
{
	*out << row.name;
}

// Mid-scale normalized gain before any gesture; the rows' before values rely on it.
const ParamValue kGainStart = 0.5;

std::vector<GestureCase> gestureCases ()
{
	const ParamID mf2Gain = ParamIds::gain (2);
	const ParamID mf2Freq = ParamIds::frequency (2);
	const ParamID hfSwitch = ParamIds::enabled (5);
	const ParamValue flatGain = 0.5;
	return {
	    {"KnobDragOf50Edits", [=] (PlugController& c) { drag (c, mf2Gain, 0.75, 50); }, {{mf2Gain, kGainStart, 0.75}}},
	    {"HandleDragMovesTwo", [=] (PlugController& c) { handleDrag (c, 2, 0.25, 0.625); },
	     {{mf2Freq, 0.5, 0.25}, {mf2Gain, kGainStart, 0.625}}},
	    {"WheelRunOfFiveNotches",
	     [=] (PlugController& c) {
		     // Five separate brackets on one parameter are expected to merge into a single entry,
		     // running from 0.5 to 0.5 + 5 * 0.015625 = 0.578125.
		     for (int notch = 1; notch <= 5; ++notch)
			     singleEdit (c, mf2Gain, kGainStart + 0.015625 * notch);
	     },
	     {{mf2Gain, kGainStart, kGainStart + 0.078125}}},
	    {"TypedValue", [=] (PlugController& c) { singleEdit (c, ParamIds::kLevel, 0.125); }, {{ParamIds::kLevel, 0.75, 0.125}}},
	    {"ResetToDefault",
	     [=] (PlugController& c) {
		     // A bare setParamNormalized with no bracket stands for automation, so it makes no
		     // entry but sets the before value to 0.875.
		     c.setParamNormalized (mf2Gain, 0.875);  // automation: a value to reset from, no entry
		     singleEdit (c, mf2Gain, flatGain);
	     },
	     {{mf2Gain, 0.875, flatGain}}},
	    {"SwitchToggle", [=] (PlugController& c) { singleEdit (c, hfSwitch, 0.0); }, {{hfSwitch, 1.0, 0.0}}},
	    {"FactoryPresetLoad",
	     [=] (PlugController& c) {
		     // Gain 4 dB on a ±16 dB range gives 0.5 + 4 / 32 = 0.625. On the log-scaled
		     // frequency, 12000 / 500 = 24 and 18000 / 500 = 36, hence ln 24 / ln 36.
		     c.loadPreset ({"Air", {}, 2});
	     },
	     // Gain_HF=4 dB of ±16, Freq_HF=12 kHz on the shelf's 500 Hz to 18 kHz.
	     {{ParamIds::gain (5), 0.5, 0.625}, {ParamIds::frequency (5), 0.5, std::log (24.0) / std::log (36.0)}}},
	};
}

class GestureHistoryTable : public WorkflowController, public ::testing::WithParamInterface<GestureCase>
{
};

TEST_P (GestureHistoryTable, EachGestureIsOneEntryThatUndoesAndRedoesExactly)
{
	const GestureCase& row = GetParam ();
	// The gesture must end with at least one entry; when expected is given, exactly one.
	row.gesture (*controller);
	const std::vector<ParamValue> done = valuesOf (*controller);
	const GestureHistory& history = controller->getHistory ();
	ASSERT_GE (history.size (), 1u);
	const HistoryEntry& entry = history.entry (history.size () - 1);
	if (!row.expected.empty ())
	{
		ASSERT_EQ (history.size (), 1u);
		ASSERT_EQ (entry.changes.size (), row.expected.size ());
		for (size_t i = 0; i < row.expected.size (); ++i)
		{
			EXPECT_EQ (entry.changes[i].id, row.expected[i].id);
			EXPECT_NEAR (entry.changes[i].before, row.expected[i].before, 1e-12);
			// After is checked to 1e-9 rather than 1e-12 because the preset row's value comes from
			// a logarithm.
			EXPECT_NEAR (entry.changes[i].after, row.expected[i].after, 1e-9);
		}
	}

	// Undo and redo step over the newest entry and add none.
	const size_t entries = history.size ();
	// Undoing the newest entry should restore done with each changed parameter set back to its
	// before value, and nothing else.
	const std::vector<ParamValue> beforeLast = [&] {
		std::vector<ParamValue> values = done;
		for (const ParameterChange& change : entry.changes)
			for (size_t i = 0; i < parameterTable ().size (); ++i)
				if (parameterTable ()[i].id == change.id)
					values[i] = change.before;
		return values;
	}();
	// The log is cleared so that only the calls made by undo are judged.
	host.calls.clear ();
	ASSERT_TRUE (controller->undo ());
	EXPECT_EQ (valuesOf (*controller), beforeLast);
	EXPECT_TRUE (host.onlyWholeBrackets ());
	host.calls.clear ();
	ASSERT_TRUE (controller->redo ());
	EXPECT_EQ (valuesOf (*controller), done);
	EXPECT_TRUE (host.onlyWholeBrackets ());
	// Stepping back and forth neither adds entries nor leaves a further redo.
	EXPECT_EQ (history.size (), entries);
	EXPECT_FALSE (controller->canRedo ());
}

INSTANTIATE_TEST_SUITE_P (Gestures, GestureHistoryTable, ::testing::ValuesIn (gestureCases ()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (WorkflowController, UndoAndRedoSendOneBracketedGestureOfTheChangedParameters)
{
	handleDrag (*controller, 1, 0.25, 0.75);
	host.calls.clear ();
	controller->undo ();
	// One bracket for both of band 1's parameters: both begun, then both performed, then both
	// ended, in the same id order in every phase.
	EXPECT_EQ (host.calls, (std::vector<std::string> {"b8", "b7", "p8", "p7", "e8", "e7"}));
}

TEST_F (WorkflowController, HostAutomationAndStateLoadsAreNotTheUsers)
{
	// No bracket, so no entry.
	controller->setParamNormalized (ParamIds::kRange, 0.25);  // the host's automation
	EXPECT_EQ (controller->getHistory ().size (), 0u);

	singleEdit (*controller, ParamIds::kLevel, 0.5);
	singleEdit (*controller, ParamIds::kRange, 0.5);
	ASSERT_TRUE (controller->canUndo ());
	auto processor = kvtest::activeProcessor ();
	auto state = kvtest::streamOf (kvtest::stateBytes (*processor));
	// Loading a state empties the history in both directions.
	ASSERT_EQ (controller->setComponentState (state), kResultOk);
	EXPECT_FALSE (controller->canUndo ());
	EXPECT_FALSE (controller->canRedo ());
	host.calls.clear ();
	// With nothing to undo, undo returns false and the host hears nothing.
	EXPECT_FALSE (controller->undo ());
	EXPECT_TRUE (host.calls.empty ());
}

TEST_F (WorkflowController, KeepsAtLeastAHundredEntriesAndANewEditEndsRedo)
{
	// Consecutive edits go to different bands, so none of them merge. The values cycle through (i
	// % 7) / 8 + 0.0625, for example i = 3 gives 0.4375.
	for (int i = 0; i < 150; ++i)
		singleEdit (*controller, ParamIds::gain (i % kNumBands), (i % 7) / 8.0 + 0.0625);
	int undone = 0;
	while (controller->undo ())
		++undone;
	EXPECT_GE (undone, 100);
	// One step is redone, then a new edit must drop the redo steps still left.
	controller->redo ();
	singleEdit (*controller, ParamIds::kLevel, 0.125);
	EXPECT_FALSE (controller->canRedo ());
}

TEST_F (WorkflowController, ApplyGestureIsOneEntryAndUndoesWhole)
{
	const std::vector<ParamValue> start = valuesOf (*controller);
	PlugParams fitted = controller->normalizedRecord ();
	// Band b's gain becomes 0.125 + 0.0625 * b, for example 0.125, 0.1875, 0.25, and so on.
	for (int band = 0; band < kNumBands; ++band)
		fitted.bands[band].gain = 0.125 + 0.0625 * band;
	fitted.level = 0.5;
	controller->applyGesture (fitted);
	EXPECT_EQ (controller->getHistory ().size (), 1u);
	// The entry holds only parameters whose value changed: the band gains moved off 0.5, plus
	// level, which goes from 0.75 to 0.5.
	EXPECT_EQ (controller->getHistory ().entry (0).changes.size (), 7u);
	controller->undo ();
	EXPECT_EQ (valuesOf (*controller), start);
}

// ---------------------------------------------------------------------------------------------
// The preset bar's preset

class ShownPresetController : public WorkflowController
{
protected:
	void SetUp () override
	{
		WorkflowController::SetUp ();
		// The scan runs after the base SetUp has cleared the folders, so only what the library
		// itself provides is listed.
		controller->getPresetLibrary ().scan ();
	}
	PresetEntry factory (const std::string& name)
	{
		for (const PresetEntry& entry : controller->getPresetLibrary ().allEntries ())
			if (entry.name == name)
				return entry;
		// Reports a failure but returns an empty entry, so the caller goes on and fails at its own
		// check.
		ADD_FAILURE () << name << " is not a factory preset";
		return {};
	}
	/** The bar's name with the mark, as "Air" or "Air *" ("" for no preset). */
	std::string shown ()
	{
		const std::string& name = controller->getPresetStatus ().shown.entry.name;
		// The mark comes from isPresetModified, not from the history.
		return controller->isPresetModified () ? name + " *" : name;
	}
};

TEST_F (ShownPresetController, UndoAndRedoOfALoadShowThePresetThatPlays)
{
	const std::vector<ParamValue> start = valuesOf (*controller);
	ASSERT_TRUE (controller->loadPreset (factory ("Air")));
	const std::vector<ParamValue> air = valuesOf (*controller);
	ASSERT_TRUE (controller->loadPreset (factory ("Warmth")));
	EXPECT_EQ (shown (), "Warmth");

	// Undoing a load restores both the values and the preset shown.
	ASSERT_TRUE (controller->undo ());
	EXPECT_EQ (valuesOf (*controller), air);
	EXPECT_EQ (shown (), "Air");
	ASSERT_TRUE (controller->undo ());
	EXPECT_EQ (valuesOf (*controller), start);
	EXPECT_EQ (shown (), "");
	ASSERT_TRUE (controller->redo ());
	EXPECT_EQ (shown (), "Air");

	// The arrows step from the preset shown.
	ASSERT_TRUE (controller->stepPreset (1));
	EXPECT_EQ (shown (), "Warmth");
	ASSERT_TRUE (controller->stepPreset (-1));
	EXPECT_EQ (shown (), "Air");
}

TEST_F (ShownPresetController, ValuesBackAtThePresetsShowItUnmodified)
{
	// From a fresh instance: an edit marks "no preset" modified, the edit undone or set back by
	// hand does not.
	singleEdit (*controller, ParamIds::kLevel, 0.25);
	// No preset name plus the mark.
	EXPECT_EQ (shown (), " *");
	controller->undo ();
	EXPECT_EQ (shown (), "");
	singleEdit (*controller, ParamIds::gain (1), 0.75);
	// Setting the value back by hand clears the mark: it compares values, not entries.
	singleEdit (*controller, ParamIds::gain (1), 0.5);
	EXPECT_EQ (shown (), "");

	ASSERT_TRUE (controller->loadPreset (factory ("Air")));
	singleEdit (*controller, ParamIds::gain (5), 0.25);
	singleEdit (*controller, ParamIds::kLevel, 0.25);
	EXPECT_EQ (shown (), "Air *");
	controller->undo ();
	// Gain_HF is still 0.25 after undoing the level edit, so Air's values are not yet back.
	EXPECT_EQ (shown (), "Air *");
	controller->undo ();
	EXPECT_EQ (shown (), "Air");
	controller->redo ();
	EXPECT_EQ (shown (), "Air *");

	// Host automation moves the values away from the preset as well.
	controller->undo ();
	// Undone back to Air's values, then moved away again by automation alone.
	controller->setParamNormalized (ParamIds::kRange, 0.5);
	EXPECT_EQ (shown (), "Air *");
}

// ---------------------------------------------------------------------------------------------
// A/B compare

TEST_F (WorkflowController, SwitchAndCopyAreOneGestureAndEntryEach)
{
	controller->startCompare ();
	singleEdit (*controller, ParamIds::gain (0), 0.75);  // A: LF gain up
	host.calls.clear ();
	// Copying to the other slot makes an entry but sends no edit.
	controller->copyToOtherSlot ();
	EXPECT_TRUE (host.calls.empty ());  // copying moves no parameter
	EXPECT_EQ (controller->getHistory ().size (), 2u);

	singleEdit (*controller, ParamIds::gain (3), 0.25);  // A also MF3 down; B has only LF
	host.calls.clear ();
	// B differs from A only in gain(3), so only that one parameter is bracketed, and the switch
	// adds a fourth entry.
	controller->switchCompare ();
	EXPECT_TRUE (controller->isPlayingB ());
	EXPECT_EQ (host.calls, (std::vector<std::string> {"b15", "p15", "e15"}));
	EXPECT_EQ (controller->getHistory ().size (), 4u);
	// B took gain(0) at 0.75 from the copy.
	EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (0)), 0.75);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (3)), 0.5);

	// Undoing the switch returns to A and leaves B unchanged, as the switches that follow show.
	controller->undo ();  // back to A with B as it was
	EXPECT_FALSE (controller->isPlayingB ());
	EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (3)), 0.25);
	controller->switchCompare ();
	EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (3)), 0.5);
	controller->switchCompare ();
	EXPECT_EQ (controller->getParamNormalized (ParamIds::gain (3)), 0.25);
}

TEST_F (WorkflowController, ProcessorStateAfterASwitchEqualsTheValuesSetDirectly)
{
	PlugParams b = controller->normalizedRecord ();
	b.bands[2].gain = 0.875;
	b.bands[2].frequency = 0.125;
	b.bands[4].enabled = false;
	b.level = 0.5;
	// A becomes b and is copied to B, then A is reset to defaults, so the switch must carry b's
	// values.
	controller->startCompare ();
	controller->applyGesture (b);
	controller->copyToOtherSlot ();
	controller->applyGesture (PlugParams ());
	// The switch's edits reach a processor through the host, as any edit does.
	auto processor = kvtest::activeProcessor ();
	kvhost::ProcessBuffers buffers (Vst::kSample32, 64);
	// Cleared so the block carries only the switch's edits.
	host.changes.clear ();
	controller->switchCompare ();
	processor->process (buffers.data (64, &host.changes));

	auto direct = kvtest::activeProcessor ();
	auto stream = owned (new MemoryStream);
	ASSERT_EQ (writePlugParams (stream, b), kResultOk);
	// Rewound so setState reads from the start of what was just written.
	stream->seek (0, IBStream::kIBSeekSet, nullptr);
	ASSERT_EQ (direct->setState (stream), kResultOk);
	// The processor that got only the switch's edits must match one loaded with b directly, byte
	// for byte.
	EXPECT_EQ (kvtest::stateBytes (*processor), kvtest::stateBytes (*direct));
}

} // namespace
} // namespace kv
