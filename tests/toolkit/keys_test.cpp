// Keys and text fields in the toolkit: where a frame sends a key, what a text field does with
// it, the window's keyboard focus, the segment button, and X11 keys in the toolkit's terms.
#include "toolkit_test_support.h"

#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/platform/iplatformframe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// After the test framework: X.h defines None.
#if !defined(_WIN32)
#include "vstgui/lib/platform/linux/x11events.h"

#include <X11/X.h>
#include <X11/keysym.h>
#endif

namespace {

using namespace VSTGUI;
using testing::ElementsAre;

VstKeyCode character (char32_t c)
{
	VstKeyCode code;
	code.character = static_cast<int32_t> (c);
	return code;
}

VstKeyCode virtualKey (uint8_t virt, uint8_t modifier = 0)
{
	VstKeyCode code;
	code.virt = virt;
	code.modifier = modifier;
	return code;
}

struct Recorder : IControlListener
{
	void valueChanged (CControl* control) override { log.push_back ("changed=" + std::to_string (control->getValue ())); }
	void controlBeginEdit (CControl*) override { log.push_back ("begin"); }
	void controlEndEdit (CControl*) override { log.push_back ("end"); }
	std::vector<std::string> log;
};

/** Records what the frame asks of its window. */
struct FocusRecorder : IPlatformFrame
{
	void invalidRect (const CRect&) override {}
	void setSize (const CRect&) override {}
	void setKeyboardFocus (bool wanted) override { log.push_back (wanted ? "take" : "give back"); }
	std::vector<std::string> log;
};

class TextEditTest : public testing::Test
{
protected:
	void SetUp () override
	{
		frame->open (nullptr, &window);
		edit->setListener (&listener);
		edit->setValueToStringFunction ([] (float value, std::string& text, CParamDisplay*) {
			text = std::to_string (static_cast<int> (value * 100.f)) + " %";
			return true;
		});
		edit->setValue (0.5f);
		edit->setCommitFunction ([this] (const std::string& text) {
			committed.push_back (text);
			return text != "bad";
		});
		frame->addView (edit);
		frame->addView (knob);
	}
	void TearDown () override
	{
		frame->close ();
		frame->forget ();
	}
	void type (const std::u32string& text)
	{
		for (char32_t c : text)
		{
			VstKeyCode code = character (c);
			EXPECT_EQ (frame->onKeyDown (code), 1);
		}
	}
	int32_t press (uint8_t virt, uint8_t modifier = 0)
	{
		VstKeyCode code = virtualKey (virt, modifier);
		return frame->onKeyDown (code);
	}

	kvtest::FixtureResources resources;
	FocusRecorder window;
	CFrame* frame = new CFrame (CRect (0, 0, 200, 100));
	CTextEdit* edit = new CTextEdit (CRect (10, 10, 110, 30));
	CKnob* knob = new CKnob (CRect (120, 10, 170, 60));
	Recorder listener;
	std::vector<std::string> committed;
};

TEST_F (TextEditTest, TypingReplacesTheSelectionThenAddsAndBackspaceRemoves)
{
	kvtest::mouseDown (*frame, {50, 20});
	ASSERT_TRUE (edit->isEditing ());
	EXPECT_EQ (edit->getEditText (), "50 %");
	EXPECT_TRUE (edit->isTextSelected ());
	type (U"2\u00b5");
	EXPECT_EQ (edit->getEditText (), "2\xc2\xb5");
	EXPECT_EQ (press (VKEY_BACK), 1);
	EXPECT_EQ (edit->getEditText (), "2");
	type (U"5 k");
	EXPECT_EQ (press (VKEY_SPACE), 1);
	EXPECT_EQ (edit->getEditText (), "25 k ");
	// Keys without a character stay with the open field; shortcuts with Ctrl do not.
	EXPECT_EQ (press (VKEY_LEFT), 1);
	EXPECT_EQ (press (VKEY_TAB), 1);
	EXPECT_EQ (press (0, MODIFIER_CONTROL), -1);
	VstKeyCode ctrlS = character ('s');
	ctrlS.modifier = MODIFIER_CONTROL;
	EXPECT_EQ (frame->onKeyDown (ctrlS), -1);
	VstKeyCode controlCharacter = character (0x07);
	EXPECT_EQ (frame->onKeyDown (controlCharacter), 1);
	EXPECT_EQ (edit->getEditText (), "25 k ");
	EXPECT_TRUE (listener.log.empty ());
}

TEST_F (TextEditTest, EnterCommitsEscapeAndAClickElsewhereCancel)
{
	kvtest::mouseDown (*frame, {50, 20});
	type (U"bad");
	EXPECT_EQ (press (VKEY_RETURN), 1);
	EXPECT_TRUE (edit->isEditing ());
	EXPECT_TRUE (edit->showsError ());
	EXPECT_TRUE (edit->isTextSelected ());
	type (U"7");
	EXPECT_FALSE (edit->showsError ()) << "typing again ends the error colour";
	EXPECT_EQ (press (VKEY_ENTER), 1);
	EXPECT_FALSE (edit->isEditing ());
	EXPECT_THAT (committed, ElementsAre ("bad", "7"));

	kvtest::mouseDown (*frame, {50, 20});
	type (U"9");
	EXPECT_EQ (press (VKEY_ESCAPE), 1);
	EXPECT_FALSE (edit->isEditing ());
	kvtest::mouseDown (*frame, {50, 20});
	type (U"9");
	kvtest::mouseDown (*frame, {190, 90});
	EXPECT_FALSE (edit->isEditing ());
	EXPECT_THAT (committed, ElementsAre ("bad", "7"));
	// The field opens again with the value's text, not the cancelled one.
	kvtest::mouseDown (*frame, {50, 20});
	EXPECT_EQ (edit->getEditText (), "50 %");
	// The commit function decides; the field itself never changes the value.
	EXPECT_TRUE (listener.log.empty ());
	EXPECT_EQ (edit->getValue (), 0.5f);
}

TEST_F (TextEditTest, TheWindowHoldsTheKeyboardOnlyWhileAFieldIsOpen)
{
	kvtest::mouseDown (*frame, {50, 20});
	kvtest::mouseDown (*frame, {50, 20});  // a click inside keeps it open
	EXPECT_TRUE (edit->isEditing ());
	EXPECT_FALSE (edit->isTextSelected ());
	press (VKEY_ESCAPE);
	kvtest::mouseDown (*frame, {50, 20});
	frame->close ();
	EXPECT_THAT (window.log, ElementsAre ("take", "give back", "take", "give back"));
	frame->open (nullptr, &window);
}

TEST_F (TextEditTest, KeysGoToTheViewUnderTheMouseWithoutAField)
{
	knob->setListener (&listener);
	knob->setWheelInc (0.25f);
	knob->setValue (0.5f);
	// Nowhere near a knob: nobody takes the arrow.
	kvtest::mouseMove (*frame, {190, 90}, 0);
	EXPECT_EQ (press (VKEY_UP), -1);
	kvtest::mouseMove (*frame, {145, 35}, 0);
	EXPECT_EQ (press (VKEY_UP), 1);
	EXPECT_EQ (press (VKEY_RIGHT, MODIFIER_SHIFT), 1);
	EXPECT_EQ (press (VKEY_DOWN), 1);
	EXPECT_EQ (press (VKEY_LEFT), 1);
	EXPECT_NEAR (knob->getValue (), 0.275f, 1e-6);
	EXPECT_EQ (press (VKEY_RETURN), -1);
	EXPECT_EQ (press (VKEY_UP, MODIFIER_CONTROL), -1);
	VstKeyCode letter = character ('a');
	EXPECT_EQ (frame->onKeyDown (letter), -1);
	// At the end a step cannot move the value: the key is used, no edit is sent.
	knob->setValue (0.f);
	listener.log.clear ();
	EXPECT_EQ (press (VKEY_DOWN), 1);
	EXPECT_TRUE (listener.log.empty ());
}

TEST (SegmentButton, AClickSelectsASegmentAsOneEdit)
{
	CFrame* frame = new CFrame (CRect (0, 0, 200, 40));
	auto* segments = new CSegmentButton (CRect (0, 0, 200, 20));
	Recorder listener;
	segments->setListener (&listener);
	segments->setSegmentNames ({"100 %", "125 %", "150 %", "200 %"});
	frame->addView (segments);
	frame->open ();
	EXPECT_EQ (segments->getSelectedSegment (), 0);
	kvtest::mouseDown (*frame, {120, 10});
	EXPECT_EQ (segments->getSelectedSegment (), 2);
	EXPECT_FLOAT_EQ (segments->getValue (), 2.f / 3.f);
	kvtest::mouseDown (*frame, {120, 10});  // the selected one again: nothing
	kvtest::mouseDown (*frame, {190, 10});
	EXPECT_EQ (segments->getSelectedSegment (), 3);
	EXPECT_EQ (listener.log.size (), 6u);
	segments->setSelectedSegment (9);
	EXPECT_EQ (segments->getSelectedSegment (), 3);
	frame->close ();
	frame->forget ();
}

#if !defined(_WIN32)
TEST (X11Keys, KeysymsInTheToolkitsTerms)
{
	struct Case
	{
		unsigned long keysym;
		unsigned int state;
		bool used;
		int32_t character;
		uint8_t virt;
		uint8_t modifier;
	};
	const Case cases[] = {
	    {XK_a, 0, true, 'a', 0, 0},
	    {XK_A, ShiftMask, true, 'A', 0, MODIFIER_SHIFT},
	    {XK_period, 0, true, '.', 0, 0},
	    {XK_percent, ShiftMask, true, '%', 0, MODIFIER_SHIFT},
	    {XK_space, 0, true, ' ', VKEY_SPACE, 0},
	    {XK_Return, 0, true, 0, VKEY_RETURN, 0},
	    {XK_KP_Enter, 0, true, 0, VKEY_ENTER, 0},
	    {XK_Escape, 0, true, 0, VKEY_ESCAPE, 0},
	    {XK_BackSpace, 0, true, 0, VKEY_BACK, 0},
	    {XK_Up, ShiftMask, true, 0, VKEY_UP, MODIFIER_SHIFT},
	    {XK_KP_Down, 0, true, 0, VKEY_DOWN, 0},
	    {XK_s, ControlMask, true, 's', 0, MODIFIER_CONTROL},
	    {XK_KP_5, 0, true, '5', 0, 0},
	    {XK_KP_Decimal, 0, true, '.', 0, 0},
	    {XK_KP_Subtract, 0, true, '-', 0, 0},
	    {XK_mu, 0, true, 0xB5, 0, 0},
	    {0x010020AC, 0, true, 0x20AC, 0, 0},  // the euro sign's Unicode keysym
	    {XK_Shift_L, ShiftMask, false, 0, 0, MODIFIER_SHIFT},
	    {XK_F5, 0, false, 0, 0, 0},
	};
	for (const Case& c : cases)
	{
		VstKeyCode code;
		EXPECT_EQ (X11::keyCodeFromX (c.keysym, c.state, code), c.used) << std::hex << c.keysym;
		EXPECT_EQ (code.character, c.character) << std::hex << c.keysym;
		EXPECT_EQ (code.virt, c.virt) << std::hex << c.keysym;
		EXPECT_EQ (code.modifier, c.modifier) << std::hex << c.keysym;
	}
}
#endif

} // namespace
