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

#include <functional>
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

// A key code carrying only a character, as a typed letter arrives.
VstKeyCode character (char32_t c)
{
	VstKeyCode code;
	code.character = static_cast<int32_t> (c);
	return code;
}

// A key code carrying only a virtual key and its modifier.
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
	// The frame is opened with the recording window, so every focus request is logged. With 0.5
	// the value-to-string function gives "50 %", the text the field opens with. The commit
	// function records every text and refuses only "bad". The listener is there to show that the
	// field itself sends no edits.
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
	// Each character is one key press, and every one must be used by the frame (1).
	void type (const std::u32string& text)
	{
		for (char32_t c : text)
		{
			VstKeyCode code = character (c);
			EXPECT_EQ (frame->onKeyDown (code), 1);
		}
	}
	// Returns onKeyDown's answer: 1 when a view used the key, -1 when none did.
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
	// A click opens the field with its whole text selected, so the first character typed replaces
	// all of it.
	kvtest::mouseDown (*frame, {50, 20});
	ASSERT_TRUE (edit->isEditing ());
	EXPECT_EQ (edit->getEditText (), "50 %");
	EXPECT_TRUE (edit->isTextSelected ());
	type (U"2\u00b5");
	EXPECT_EQ (edit->getEditText (), "2\xc2\xb5");
	// The edit text is UTF-8, so the micro sign is two bytes, yet one Backspace removes all of it.
	EXPECT_EQ (press (VKEY_BACK), 1);
	EXPECT_EQ (edit->getEditText (), "2");
	type (U"5 k");
	EXPECT_EQ (press (VKEY_SPACE), 1);
	EXPECT_EQ (edit->getEditText (), "25 k ");
	// Keys without a character stay with the open field; shortcuts with Ctrl do not.
	EXPECT_EQ (press (VKEY_LEFT), 1);
	EXPECT_EQ (press (VKEY_TAB), 1);
	// Ctrl with no key, like Ctrl+S below, is left to the host (-1) even while a field is open.
	EXPECT_EQ (press (0, MODIFIER_CONTROL), -1);
	VstKeyCode ctrlS = character ('s');
	ctrlS.modifier = MODIFIER_CONTROL;
	EXPECT_EQ (frame->onKeyDown (ctrlS), -1);
	VstKeyCode controlCharacter = character (0x07);
	// A control character is used (1) but adds nothing to the text, as the next check shows.
	EXPECT_EQ (frame->onKeyDown (controlCharacter), 1);
	EXPECT_EQ (edit->getEditText (), "25 k ");
	// Typing sends no begin, change or end to the control's listener.
	EXPECT_TRUE (listener.log.empty ());
}

// The caret keys, Shift selections, Backspace and Delete at the caret, and typing at the caret,
// one step after the other from the opened field ("50 %", all selected).
TEST_F (TextEditTest, TheCaretMovesSelectsAndEditsWhereItStands)
{
	// One key action and the text, selected text and caret index the field must show after it.
	struct Step
	{
		const char* action;
		std::function<void ()> keys;
		const char* text;
		const char* selection;
		size_t caret;
	};
	// Builds a step that presses one key and expects the field to use it.
	const auto key = [this] (uint8_t virt, uint8_t modifier = 0) {
		return [this, virt, modifier] { EXPECT_EQ (press (virt, modifier), 1); };
	};
	const Step steps[] = {
	    {"Left collapses the selection to its start", key (VKEY_LEFT), "50 %", "", 0},
	    {"Left at the start stays", key (VKEY_LEFT), "50 %", "", 0},
	    {"Right", key (VKEY_RIGHT), "50 %", "", 1},
	    {"typing goes in at the caret", [this] { type (U"2"); }, "520 %", "", 2},
	    {"Delete removes after the caret", key (VKEY_DELETE), "52 %", "", 2},
	    {"Backspace removes before it", key (VKEY_BACK), "5 %", "", 1},
	    {"End", key (VKEY_END), "5 %", "", 3},
	    {"Delete at the end removes nothing", key (VKEY_DELETE), "5 %", "", 3},
	    {"Shift+Left selects backwards", key (VKEY_LEFT, MODIFIER_SHIFT), "5 %", "%", 2},
	    {"Shift+Home extends it to the start", key (VKEY_HOME, MODIFIER_SHIFT), "5 %", "5 %", 0},
	    {"Shift+Right shrinks it", key (VKEY_RIGHT, MODIFIER_SHIFT), "5 %", " %", 1},
	    {"Right collapses it to its end", key (VKEY_RIGHT), "5 %", "", 3},
	    {"Left", key (VKEY_LEFT), "5 %", "", 2},
	    {"Shift+End selects to the end", key (VKEY_END, MODIFIER_SHIFT), "5 %", "%", 3},
	    {"typing replaces the selection", [this] { type (U"dB"); }, "5 dB", "", 4},
	    {"Home", key (VKEY_HOME), "5 dB", "", 0},
	    {"typing at the start", [this] { type (U"-"); }, "-5 dB", "", 1},
	    {"Shift+Right selects a character", key (VKEY_RIGHT, MODIFIER_SHIFT), "-5 dB", "5", 2},
	    {"Backspace removes the selection", key (VKEY_BACK), "- dB", "", 1},
	    {"Home, then Backspace at the start removes nothing", [&] { key (VKEY_HOME) (); key (VKEY_BACK) (); }, "- dB", "", 0},
	};
	kvtest::mouseDown (*frame, {50, 20});
	ASSERT_EQ (edit->getSelectedText (), "50 %");
	for (const Step& step : steps)
	{
		SCOPED_TRACE (step.action);
		step.keys ();
		EXPECT_EQ (edit->getEditText (), step.text);
		EXPECT_EQ (edit->getSelectedText (), step.selection);
		EXPECT_EQ (edit->getCaretPosition (), step.caret);
	}
	// Return commits the text left by the last step, and exactly once.
	EXPECT_EQ (press (VKEY_RETURN), 1);
	EXPECT_THAT (committed, ElementsAre ("- dB"));
}

// A click in the open field puts the caret at the gap nearest to the pointer.
TEST_F (TextEditTest, AClickInTheOpenFieldPlacesTheCaret)
{
	// Left alignment puts the text at the field's left edge at x = 10. A click at 11 lands before
	// the first character (caret 0); a click at 105 lies past the end of "50 %" (caret 4).
	edit->setHoriAlign (kLeftText);
	kvtest::mouseDown (*frame, {50, 20});
	ASSERT_TRUE (edit->isTextSelected ());
	// A click inside the open field collapses the selection to the caret.
	kvtest::mouseDown (*frame, {11, 20});
	EXPECT_FALSE (edit->isTextSelected ());
	EXPECT_EQ (edit->getCaretPosition (), 0u);
	kvtest::mouseDown (*frame, {105, 20});
	EXPECT_EQ (edit->getCaretPosition (), 4u);
	type (U"!");
	EXPECT_EQ (edit->getEditText (), "50 %!");
}

TEST_F (TextEditTest, EnterCommitsEscapeAndAClickElsewhereCancel)
{
	kvtest::mouseDown (*frame, {50, 20});
	type (U"bad");
	// "bad" is refused: the field stays open, shows the error and selects its text, so the next
	// typing replaces it.
	EXPECT_EQ (press (VKEY_RETURN), 1);
	EXPECT_TRUE (edit->isEditing ());
	EXPECT_TRUE (edit->showsError ());
	EXPECT_TRUE (edit->isTextSelected ());
	type (U"7");
	EXPECT_FALSE (edit->showsError ()) << "typing again ends the error colour";
	// The keypad Enter commits like Return.
	EXPECT_EQ (press (VKEY_ENTER), 1);
	EXPECT_FALSE (edit->isEditing ());
	EXPECT_THAT (committed, ElementsAre ("bad", "7"));

	kvtest::mouseDown (*frame, {50, 20});
	type (U"9");
	// Escape, and below a click outside the field, close it without calling the commit function.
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

// Tab commits and opens the next tab stop that is shown, Shift+Tab the previous one, wrapping
// around; refused text keeps its field open; a field that is no tab stop keeps Tab to itself.
TEST_F (TextEditTest, TabCommitsAndMovesBetweenTabStops)
{
	// Adds an 8-unit-tall field at the given top with the same commit rule as the main field.
	auto field = [this] (CCoord top) {
		auto* added = new CTextEdit (CRect (10, top, 110, top + 8));
		added->setCommitFunction ([this] (const std::string& text) {
			committed.push_back (text);
			return text != "bad";
		});
		frame->addView (added);
		return added;
	};
	CTextEdit* second = field (40);
	CTextEdit* hidden = field (50);
	CTextEdit* third = field (60);
	CTextEdit* notAStop = field (70);
	// notAStop is left out on purpose: it must keep Tab to itself.
	for (CTextEdit* stop : {edit, second, hidden, third})
		stop->setTabStop (true);
	hidden->setVisible (false);

	ASSERT_TRUE (edit->beginTextEditing ());
	type (U"1");
	EXPECT_EQ (press (VKEY_TAB), 1);
	EXPECT_FALSE (edit->isEditing ());
	EXPECT_TRUE (second->isEditing ());
	EXPECT_EQ (frame->getFocusView (), second);
	press (VKEY_TAB);
	EXPECT_TRUE (third->isEditing ()) << "the hidden field is skipped";
	press (VKEY_TAB);
	EXPECT_TRUE (edit->isEditing ()) << "after the last, the first";
	press (VKEY_TAB, MODIFIER_SHIFT);
	EXPECT_TRUE (third->isEditing ()) << "Shift+Tab goes back, before the first to the last";
	type (U"bad");
	press (VKEY_TAB, MODIFIER_SHIFT);
	EXPECT_TRUE (third->isEditing ()) << "refused text stays";
	EXPECT_TRUE (third->showsError ());
	// Worked count: Tab commits "1" from edit, then second and third commit on their Tabs,
	// Shift+Tab commits edit's text, and the refused "bad" from third makes five.
	ASSERT_EQ (committed.size (), 5u);
	EXPECT_EQ (committed.front (), "1");
	EXPECT_EQ (committed.back (), "bad");

	press (VKEY_ESCAPE);
	ASSERT_TRUE (notAStop->beginTextEditing ());
	// In a field that is no tab stop, Tab is used but commits nothing, so the count stays at five.
	EXPECT_EQ (press (VKEY_TAB), 1);
	EXPECT_TRUE (notAStop->isEditing ());
	EXPECT_EQ (committed.size (), 5u);
}

TEST_F (TextEditTest, TheWindowHoldsTheKeyboardOnlyWhileAFieldIsOpen)
{
	// Opening the field takes the keyboard. Escape gives it back. The next click takes it again,
	// and closing the frame gives it back.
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
	// Worked with increment 0.25: Up gives 0.75, Shift+Right adds a tenth step to 0.775, Down
	// gives 0.525, Left gives 0.275. Right counts as up and Left as down.
	EXPECT_NEAR (knob->getValue (), 0.275f, 1e-6);
	// Return, Ctrl+Up and a letter are not knob keys and go back unused.
	EXPECT_EQ (press (VKEY_RETURN), -1);
	EXPECT_EQ (press (VKEY_UP, MODIFIER_CONTROL), -1);
	VstKeyCode letter = character ('a');
	EXPECT_EQ (frame->onKeyDown (letter), -1);
	// At the end a step cannot move the value: the key is used, no edit is sent.
	knob->setValue (0.f);
	listener.log.clear ();
	// At the minimum the step has nowhere to go: the key still counts as used, but no begin,
	// change or end is sent.
	EXPECT_EQ (press (VKEY_DOWN), 1);
	EXPECT_TRUE (listener.log.empty ());
}

TEST (SegmentButton, AClickSelectsASegmentAsOneEdit)
{
	CFrame* frame = new CFrame (CRect (0, 0, 200, 40));
	auto* segments = new CSegmentButton (CRect (0, 0, 200, 20));
	Recorder listener;
	segments->setListener (&listener);
	// Four segments across 200 pixels are 50 wide each, so x = 120 falls in segment 2 and x = 190
	// in segment 3. The value is index / (count - 1), so segment 2 gives 2/3.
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
	// Six entries are two edits of begin, changed, end; clicking the segment already selected adds
	// none.
	EXPECT_EQ (listener.log.size (), 6u);
	// An index past the last segment is ignored and segment 3 stays selected.
	segments->setSelectedSegment (9);
	EXPECT_EQ (segments->getSelectedSegment (), 3);
	frame->close ();
	frame->forget ();
}

#if !defined(_WIN32)
// Printable keysyms give a character and no virtual key; editing keys give a virtual key with no
// character; Space gives both. Keypad keys map like their main-block twins. A key that is not
// used, such as a bare Shift or F5, still reports the modifier from the state.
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
	    {XK_Left, 0, true, 0, VKEY_LEFT, 0},
	    {XK_Right, ShiftMask, true, 0, VKEY_RIGHT, MODIFIER_SHIFT},
	    {XK_Home, 0, true, 0, VKEY_HOME, 0},
	    {XK_End, ShiftMask, true, 0, VKEY_END, MODIFIER_SHIFT},
	    {XK_KP_Home, 0, true, 0, VKEY_HOME, 0},
	    {XK_KP_End, 0, true, 0, VKEY_END, 0},
	    {XK_Delete, 0, true, 0, VKEY_DELETE, 0},
	    {XK_Tab, 0, true, 0, VKEY_TAB, 0},
	    {XK_ISO_Left_Tab, ShiftMask, true, 0, VKEY_TAB, MODIFIER_SHIFT},  // what Shift+Tab gives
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
