// Controls: values, edit brackets, knob gestures in every mode, switches and displays.
#include "toolkit_test_support.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/controls/icontrollistener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using testing::ElementsAre;

// Each listener callback is written to log as a short string, so a test can compare the whole
// order of events with ElementsAre; the name suffix tells two listeners on one control apart.
class RecordingControlListener : public IControlListener
{
public:
	explicit RecordingControlListener (std::string name = "") : name (std::move (name)) {}

	void valueChanged (CControl* control) override
	{
		char text[64];
		// The value is printed with four decimals, so 0.5 logs as "changed=0.5000", and the suffix
		// goes between "changed" and "=", as in "changed+=0.5000".
		std::snprintf (text, sizeof (text), "changed%s=%.4f", name.c_str (), control->getValue ());
		log.push_back (text);
	}
	void controlBeginEdit (CControl*) override { log.push_back ("begin" + name); }
	void controlEndEdit (CControl*) override { log.push_back ("end" + name); }
	// The tag callbacks log the tag the control holds at that moment and carry no name suffix, so
	// a change from 3 to 4 logs "tagWill3" and then "tagDid4" on every listener.
	void controlTagWillChange (CControl* c) override { log.push_back ("tagWill" + std::to_string (c->getTag ())); }
	void controlTagDidChange (CControl* c) override { log.push_back ("tagDid" + std::to_string (c->getTag ())); }

	std::vector<std::string> log;

private:
	std::string name;
};

// Worked through: 40 is clamped to the maximum 16; 0.25 normalized over -16..16 gives -16 + 0.25 *
// 32 = -8; a NaN is refused and -8 stays; lowering the maximum to -10 pulls the value down to it.
TEST (Control, ValuesStayInsideTheRange)
{
	auto* control = new CControl ({0, 0, 10, 10});
	control->setMin (-16.f);
	control->setMax (16.f);
	control->setValue (40.f);
	EXPECT_EQ (control->getValue (), 16.f);
	control->setValueNormalized (0.25f);
	EXPECT_EQ (control->getValue (), -8.f);
	EXPECT_EQ (control->getValueNormalized (), 0.25f);
	control->setValue (std::nanf (""));
	EXPECT_EQ (control->getValue (), -8.f);
	control->setMax (-10.f);
	EXPECT_EQ (control->getValue (), -10.f);
	control->forget ();
}

// Two beginEdit calls reach each listener as a single "begin", and only the endEdit that closes
// the outer one sends "end". The single "changed" in the logs comes from the explicit valueChanged
// call: setValue alone notifies nobody.
TEST (Control, NestedEditsReachListenersAsOnePair)
{
	RecordingControlListener main, extra ("+");
	auto* control = new CControl ({0, 0, 10, 10}, &main, 3);
	control->registerControlListener (&extra);
	control->beginEdit ();
	control->beginEdit ();
	control->setValue (0.5f);
	control->valueChanged ();
	control->endEdit ();
	// One endEdit of two leaves the control editing.
	EXPECT_TRUE (control->isEditing ());
	control->endEdit ();
	// This third endEdit has no begin to match and adds no "end" to either log.
	control->endEdit ();
	control->setTag (4);
	control->unregisterControlListener (&extra);
	// Sent after extra is unregistered, so this last "changed" appears in main's log only.
	control->valueChanged ();
	EXPECT_THAT (main.log, ElementsAre ("begin", "changed=0.5000", "end", "tagWill3", "tagDid4", "changed=0.5000"));
	EXPECT_THAT (extra.log, ElementsAre ("begin+", "changed+=0.5000", "end+", "tagWill3", "tagDid4"));
	control->forget ();
}

// A 100x100 knob at the frame's origin, its centre at 50, 50.
class KnobTest : public testing::Test
{
protected:
	// The knob's default value 0.3 is where a double-click or a plain Ctrl-click resets it. The
	// frame gets the editor whose mode field each test sets before a gesture.
	void SetUp () override
	{
		frame = new CFrame ({0, 0, 200, 200}, &editor);
		knob = new CKnob ({0, 0, 100, 100}, &listener, 1);
		knob->setDefaultValue (0.3f);
		frame->addView (knob);
		frame->open ();
	}
	void TearDown () override { frame->forget (); }

	// One gesture: press, a single move and release, each with the left button plus the given
	// modifiers. It returns the normalized value after the release.
	float drag (int32_t mode, float start, CPoint from, CPoint to, int32_t modifiers = 0)
	{
		editor.mode = mode;
		knob->setValueNormalized (start);
		kvtest::mouseDown (*frame, from, kLButton | modifiers);
		kvtest::mouseMove (*frame, to, kLButton | modifiers);
		kvtest::mouseUp (*frame, to, kLButton | modifiers);
		return knob->getValueNormalized ();
	}

	kvtest::KnobModeEditor editor;
	RecordingControlListener listener;
	CFrame* frame {nullptr};
	CKnob* knob {nullptr};
};

struct DragCase
{
	const char* name;
	int32_t mode;
	int32_t modifiers;
	float start;
	CPoint from;
	CPoint to;
	float expected;
};

void PrintTo (const DragCase& c, std::ostream* os)
{
	*os << c.name;
}

class KnobDragTest : public KnobTest, public testing::WithParamInterface<DragCase>
{
};

// Worked from the cases below: 50 pixels straight up move a linear drag from 0.5 to 0.75, so 50
// pixels are 0.25, 40 pixels right give 0.2, and Shift gives a tenth (0.025). A relative circular
// turn of 90 degrees adds 90/270 of the range.
TEST_P (KnobDragTest, FollowsTheMouseInItsMode)
{
	const DragCase& c = GetParam ();
	EXPECT_NEAR (drag (c.mode, c.start, c.from, c.to, c.modifiers), c.expected, 1e-4);
	// Every gesture, whatever the mode, is bracketed by one begin and one end.
	EXPECT_EQ (listener.log.front (), "begin");
	EXPECT_EQ (listener.log.back (), "end");
}

// The default angles: value 0 at 135 degrees (lower left), 1 at 405 (lower right), 0.5 straight up.
INSTANTIATE_TEST_SUITE_P (
    Modes, KnobDragTest,
    testing::Values (
        DragCase {"linear up", kLinearMode, 0, 0.5f, {50, 50}, {50, 0}, 0.75f},
        DragCase {"linear right", kLinearMode, 0, 0.5f, {50, 50}, {90, 50}, 0.7f},
        DragCase {"linear clamps", kLinearMode, 0, 0.5f, {50, 50}, {50, 400}, 0.f},
        DragCase {"linear fine with shift", kLinearMode, kShift, 0.5f, {50, 50}, {50, 0}, 0.525f},
        DragCase {"circular up is the middle", kCircularMode, 0, 0.1f, {60, 60}, {50, 10}, 0.5f},
        DragCase {"circular left", kCircularMode, 0, 0.9f, {60, 60}, {10, 50}, 45.f / 270.f},
        DragCase {"circular gap snaps to the near end", kCircularMode, 0, 0.2f, {60, 60}, {60, 95}, 1.f},
        DragCase {"relative circular adds the turn", kRelativCircularMode, 0, 0.2f, {50, 10}, {90, 50}, 0.2f + 90.f / 270.f},
        DragCase {"relative circular fine with shift", kRelativCircularMode, kShift, 0.2f, {50, 10}, {90, 50},
                  0.2f + 9.f / 270.f}));

// Worked: 20 pixels up without Shift move 0.5 to 0.6 (50 pixels are 0.25). Shift then goes down at
// the same point, and the next 20 pixels add only a tenth, 0.01. The expected 0.61 shows that the
// fine drag continues from 0.6 rather than being recomputed from the press.
TEST_F (KnobTest, ShiftPressedMidDragContinuesFromThePresentValue)
{
	editor.mode = kLinearMode;
	knob->setValueNormalized (0.5f);
	kvtest::mouseDown (*frame, {50, 90});
	kvtest::mouseMove (*frame, {50, 70});
	kvtest::mouseMove (*frame, {50, 70}, kLButton | kShift);
	kvtest::mouseMove (*frame, {50, 50}, kLButton | kShift);
	kvtest::mouseUp (*frame, {50, 50});
	EXPECT_NEAR (knob->getValueNormalized (), 0.6f + 0.01f, 1e-5);
}

// Each reset gesture is one whole edit, and the mouse-down answer tells the frame that no move or
// up events are wanted. Ctrl+Shift is not a reset.
TEST_F (KnobTest, DoubleClickAndCtrlClickResetToTheDefault)
{
	for (int32_t gesture : {kLButton | kDoubleClick, kLButton | kControl})
	{
		knob->setValueNormalized (0.9f);
		listener.log.clear ();
		EXPECT_EQ (kvtest::mouseDown (*frame, {50, 50}, gesture), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
		EXPECT_FLOAT_EQ (knob->getValue (), 0.3f);
		EXPECT_THAT (listener.log, ElementsAre ("begin", "changed=0.3000", "end"));
	}
	knob->setValueNormalized (0.9f);
	kvtest::mouseDown (*frame, {50, 50}, kLButton | kControl | kShift);
	kvtest::mouseUp (*frame, {50, 50});
	EXPECT_FLOAT_EQ (knob->getValue (), 0.9f) << "only a plain Ctrl-click resets";
}

TEST_F (KnobTest, TheListenerMayTakeModifierClicksFirst)
{
	struct Taking : RecordingControlListener
	{
		int32_t answer {1};
		// A nonzero answer takes the click, so the knob does nothing; 0 declines it and the knob
		// handles the click itself.
		int32_t controlModifierClicked (CControl*, CButtonState buttons) override
		{
			log.push_back ("modifierClicked " + std::to_string (buttons.getModifierState ()));
			return answer;
		}
	} taker;
	knob->setListener (&taker);
	knob->setValueNormalized (0.9f);
	kvtest::mouseDown (*frame, {50, 50}, kLButton | kControl);
	// A right-button click also asks the listener first, as the second log entry shows.
	kvtest::mouseDown (*frame, {50, 50}, kRButton);
	EXPECT_FLOAT_EQ (knob->getValue (), 0.9f);
	taker.answer = 0;
	kvtest::mouseDown (*frame, {50, 50}, kLButton | kControl);
	EXPECT_FLOAT_EQ (knob->getValue (), 0.3f) << "a declined click reaches the control";
	EXPECT_THAT (taker.log, ElementsAre ("modifierClicked 32", "modifierClicked 0", "modifierClicked 32", "begin",
	                                     "changed=0.3000", "end"));
}

// Worked: one wheel step moves 0.5 to 0.6. Two steps back with Shift go a tenth as far, to 0.58.
// Ten steps forward would reach 1.58 and are clamped to 1. Each wheel event is its own begin,
// changed, end.
TEST_F (KnobTest, WheelStepsByTheIncrementAndFinerWithShift)
{
	knob->setValueNormalized (0.5f);
	EXPECT_TRUE (frame->onWheel ({50, 50}, 1.f, CButtonState ()));
	EXPECT_NEAR (knob->getValue (), 0.6f, 1e-6);
	frame->onWheel ({50, 50}, -2.f, CButtonState (kShift));
	EXPECT_NEAR (knob->getValue (), 0.58f, 1e-6);
	frame->onWheel ({50, 50}, 10.f, CButtonState ());
	EXPECT_EQ (knob->getValue (), 1.f);
	EXPECT_THAT (listener.log, ElementsAre ("begin", "changed=0.6000", "end", "begin", "changed=0.5800", "end", "begin",
	                                        "changed=1.0000", "end"));
}

TEST_F (KnobTest, CancelledDragRestoresTheValue)
{
	editor.mode = kLinearMode;
	knob->setValueNormalized (0.5f);
	kvtest::mouseDown (*frame, {50, 50});
	kvtest::mouseMove (*frame, {50, 0});
	// Cancelling puts back the value from before the press, yet still closes the edit with "end".
	frame->onMouseCancel ();
	EXPECT_FLOAT_EQ (knob->getValueNormalized (), 0.5f);
	EXPECT_EQ (listener.log.back (), "end");
}

// Each left click flips between minimum and maximum as one edit. The right click flips nothing and
// logs nothing, so the log holds only two edits.
TEST (OnOffButton, EachClickFlipsBetweenMinimumAndMaximum)
{
	RecordingControlListener listener;
	CFrame* frame = new CFrame ({0, 0, 50, 50});
	auto* button = new COnOffButton ({10, 10, 30, 30}, &listener, 7);
	frame->addView (button);
	frame->open ();
	kvtest::mouseDown (*frame, {15, 15});
	EXPECT_TRUE (button->isOn ());
	kvtest::mouseDown (*frame, {15, 15});
	EXPECT_FALSE (button->isOn ());
	kvtest::mouseDown (*frame, {15, 15}, kRButton);
	EXPECT_THAT (listener.log, ElementsAre ("begin", "changed=1.0000", "end", "begin", "changed=0.0000", "end"));
	frame->forget ();
}

TEST (ParamDisplay, ShowsItsValueThroughTheTextFunction)
{
	auto* display = new CParamDisplay ({0, 0, 50, 20});
	display->setMax (10.f);
	display->setValue (2.5f);
	// With the default precision the display shows two decimals.
	EXPECT_EQ (display->getDisplayText (), "2.50");
	display->setPrecision (0);
	EXPECT_EQ (display->getDisplayText (), "2");
	// The function's result says whether its text is used. It answers true only above 1, so 2.5
	// gives int(5.0) as "5 dB", while 0.5 falls back to the number at precision 0.
	display->setValueToStringFunction ([] (float value, std::string& text, CParamDisplay*) {
		text = std::to_string (int (value * 2)) + " dB";
		return value > 1.f;
	});
	EXPECT_EQ (display->getDisplayText (), "5 dB");
	display->setValue (0.5f);
	EXPECT_EQ (display->getDisplayText (), "0") << "a function that declines leaves the number";
	display->forget ();
}

TEST (TextLabel, NewTextRedrawsTheLabel)
{
	CFrame* frame = new CFrame ({0, 0, 100, 40});
	auto* label = new CTextLabel ({10, 10, 60, 30}, "start");
	frame->addView (label);
	frame->open ();
	// Rendering first empties the dirty list, so the checks below see only what setText adds.
	// Setting the same text marks nothing; new text marks the label's whole rectangle.
	frame->render ();
	label->setText ("start");
	EXPECT_TRUE (frame->getDirtyRects ().empty ());
	label->setText (UTF8String ("2.0.0, VST3"));
	EXPECT_EQ (label->getText ().getString (), "2.0.0, VST3");
	EXPECT_THAT (frame->getDirtyRects (), ElementsAre (CRect (10, 10, 60, 30)));
	frame->forget ();
}

} // namespace
