// The editor at hand, headless with the shipped description: value boxes that take typed
// values, keys from the host, the host's context menus, wheel steps per kind of parameter and
// the zoom.
#include "controller/plugcontroller.h"
#include "editor/kvresponsedisplay.h"
#include "editor/wheelsteps.h"
#include "editor/zoomfit.h"
#include "editor/editorsettings.h"
#include "editor/zoomsettings.h"
#include "params/parameters.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/parametercontextmenu.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "pluginterfaces/vst/ivstcontextmenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include "vstgui/lib/platform/linux/x11resources.h"
#endif

namespace {

using namespace Steinberg;
using namespace VSTGUI;
using kv::ParamIds::frequency;
using kv::ParamIds::gain;
using kv::ParamIds::q;

constexpr Vst::ParamID kGainMF2 = gain (2);
constexpr Vst::ParamID kFreqMF2 = frequency (2);

// Keys as a host forwards them (the VST3 SDK's numbering).
constexpr int16 kKeyTab = 2;
constexpr int16 kKeyReturn = 4;
constexpr int16 kKeyEscape = 6;
constexpr int16 kKeyUp = 12;
constexpr int16 kKeyDown = 14;
constexpr int16 kShiftKey = 1;

std::string utf8 (const Vst::TChar* text)
{
	std::string out;
	for (; text && *text; ++text)
		out += *text < 0x80 ? static_cast<char> (*text) : '?';
	return out;
}

/** A menu as a host makes it: one item of its own, and a record of what the editor did. */
class RecordingMenu : public FObject, public Vst::IContextMenu
{
public:
	RecordingMenu ()
	{
		Item own {};
		own.tag = 100;
		items.push_back ({own, nullptr});
	}
	int32 PLUGIN_API getItemCount () override { return static_cast<int32> (items.size ()); }
	tresult PLUGIN_API getItem (int32 index, Item& item, Vst::IContextMenuTarget** target) override
	{
		if (index < 0 || index >= getItemCount ())
			return kResultFalse;
		item = items[index].first;
		if (target)
			*target = items[index].second;
		return kResultOk;
	}
	tresult PLUGIN_API addItem (const Item& item, Vst::IContextMenuTarget* target) override
	{
		items.push_back ({item, target});
		return kResultOk;
	}
	tresult PLUGIN_API removeItem (const Item&, Vst::IContextMenuTarget*) override { return kResultFalse; }
	tresult PLUGIN_API popup (UCoord x, UCoord y) override
	{
		poppedAt.push_back ({x, y});
		return kResultOk;
	}

	/** Runs the item with the name as the host would when the user picks it. */
	bool choose (const std::string& name)
	{
		for (auto& [item, target] : items)
			if (utf8 (item.name) == name && target)
				return target->executeMenuItem (item.tag) == kResultOk;
		return false;
	}

	std::vector<std::pair<Item, IPtr<Vst::IContextMenuTarget>>> items;
	std::vector<std::pair<UCoord, UCoord>> poppedAt;

	OBJ_METHODS (RecordingMenu, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Vst::IContextMenu)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

/** The host's side: records edits as "begin 12", "perform 12", "end 12"; offers context menus
    (IComponentHandler3) only when asked to. */
class RecordingHost : public FObject, public Vst::IComponentHandler, public Vst::IComponentHandler3
{
public:
	explicit RecordingHost (bool offersMenus) : offersMenus (offersMenus) {}

	tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return note ("begin", id); }
	tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
	{
		lastValue = value;
		return note ("perform", id);
	}
	tresult PLUGIN_API endEdit (Vst::ParamID id) override { return note ("end", id); }
	tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
	Vst::IContextMenu* PLUGIN_API createContextMenu (IPlugView* view, const Vst::ParamID* id) override
	{
		menuView = view;
		askedIds.push_back (id ? static_cast<long> (*id) : -1);
		menu = owned (new RecordingMenu);
		menu->addRef ();  // the caller's reference
		return menu;
	}

	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
	{
		QUERY_INTERFACE (iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
		if (offersMenus)
			QUERY_INTERFACE (iid, obj, Vst::IComponentHandler3::iid, Vst::IComponentHandler3)
		return FObject::queryInterface (iid, obj);
	}
	REFCOUNT_METHODS (FObject)

	std::vector<std::string> log;
	Vst::ParamValue lastValue {-1.};
	std::vector<long> askedIds;
	IPlugView* menuView {nullptr};
	IPtr<RecordingMenu> menu;

private:
	tresult note (const char* call, Vst::ParamID id)
	{
		log.push_back (std::string (call) + " " + std::to_string (id));
		return kResultOk;
	}
	const bool offersMenus;
};

std::vector<std::string> oneEdit (Vst::ParamID id)
{
	return {"begin " + std::to_string (id), "perform " + std::to_string (id), "end " + std::to_string (id)};
}

std::vector<std::string> twoEdits (Vst::ParamID id)
{
	std::vector<std::string> log = oneEdit (id);
	const std::vector<std::string> second = oneEdit (id);
	log.insert (log.end (), second.begin (), second.end ());
	return log;
}

class EditorInput : public testing::Test
{
protected:
	void SetUp () override { open (true); }
	void TearDown () override { close (); }

	void open (bool offersMenus)
	{
#if !defined(_WIN32)
		// The zoom comes from a settings file that says 100 %, never from the user's own, and no
		// screen limits it.
		configHome = testing::TempDir () + "kv-editor-input-config";
		ASSERT_TRUE (kv::writeZoomSetting (kv::editorSettingsPath (configHome.c_str (), nullptr), 1.0));
		setenv ("XDG_CONFIG_HOME", configHome.c_str (), 1);
		if (const char* display = std::getenv ("DISPLAY"))
			displayBefore = display;
		unsetenv ("DISPLAY");
#endif
		VSTGUI::getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		host = owned (new RecordingHost (offersMenus));
		controller = owned (new kv::PlugController);
		controller->initialize (nullptr);
		controller->setComponentHandler (host);
		view = owned (controller->createView ("editor"));
		ASSERT_TRUE (view);
		ASSERT_EQ (view->attached (nullptr, kPlatformTypeHeadless), kResultOk);
		editor = dynamic_cast<VST3Editor*> (view.get ());
		ASSERT_NE (editor, nullptr);
	}

	void close ()
	{
		if (view)
			view->removed ();
		view = nullptr;
		editor = nullptr;
		if (controller)
			controller->terminate ();
		controller = nullptr;
#if !defined(_WIN32)
		unsetenv ("XDG_CONFIG_HOME");
		if (displayBefore)
			setenv ("DISPLAY", displayBefore->c_str (), 1);
#endif
	}

	CFrame& frame () { return *editor->getFrame (); }

	/** The editor's first segment button: the zoom switch. */
	CSegmentButton* zoomSelector ()
	{
		CSegmentButton* found = nullptr;
		visit (&frame (), [&] (CView* v) {
			if (!found)
				found = dynamic_cast<CSegmentButton*> (v);
		});
		return found;
	}

	template <typename View>
	View* find (Vst::ParamID id)
	{
		View* found = nullptr;
		visit (&frame (), [&] (CView* v) {
			auto* candidate = dynamic_cast<View*> (v);
			if (!found && candidate && candidate->getTag () == static_cast<int32_t> (id))
				found = candidate;
		});
		return found;
	}

	static void visit (CView* view, const std::function<void (CView*)>& each)
	{
		each (view);
		if (auto* container = dynamic_cast<CViewContainer*> (view))
			for (uint32_t i = 0; i < container->getNbViews (); ++i)
				visit (container->getView (i), each);
	}

	void click (CView& view, int32_t buttons = kLButton)
	{
		CPoint where = view.getFrameRect ().getCenter ();
		frame ().onMouseDown (where, CButtonState (buttons));
		frame ().onMouseUp (where, CButtonState (buttons));
	}

	/** The titles of the editor's own menu while it is open; empty while it is closed. */
	std::vector<std::string> ownMenuEntries ()
	{
		std::vector<std::string> titles;
		const COptionMenu* menu = editor->getOwnMenu ().getMenu ();
		for (int32_t i = 0; menu && menu->isPopupOpen () && i < menu->getNbEntries (); ++i)
			titles.push_back (menu->getEntry (i).getTitle ());
		return titles;
	}

	/** Clicks the entry of the editor's open menu; false when it shows no such enabled entry. */
	bool chooseInOwnMenu (const std::string& title)
	{
		const COptionMenu* menu = editor->getOwnMenu ().getMenu ();
		for (int32_t i = 0; menu && menu->isPopupOpen () && i < menu->getNbEntries (); ++i)
			if (menu->getEntry (i).getTitle () == title && menu->getEntry (i).isEnabled ())
			{
				CPoint where = menu->getEntryRect (i).getCenter ();
				frame ().onMouseDown (where, CButtonState (kLButton));
				frame ().onMouseUp (where, CButtonState (kLButton));
				return true;
			}
		return false;
	}

	void hover (CView& view)
	{
		CPoint where = view.getFrameRect ().getCenter ();
		frame ().onMouseMoved (where, CButtonState ());
	}

	/** Types the text as a host forwards it, one character at a time. */
	void type (const std::string& text)
	{
		for (char c : text)
			EXPECT_EQ (view->onKeyDown (static_cast<char16> (c), 0, 0), kResultTrue) << c;
	}

	double plain (Vst::ParamID id) { return controller->normalizedParamToPlain (id, controller->getParamNormalized (id)); }

	std::string configHome;
	std::optional<std::string> displayBefore;
	IPtr<RecordingHost> host;
	IPtr<kv::PlugController> controller;
	IPtr<IPlugView> view;
	VST3Editor* editor {nullptr};
};

// ---------------------------------------------------------------------------------------------
// Typed values

TEST_F (EditorInput, AClickOpensTheValueBoxWithItsTextSelected)
{
	auto* box = find<CTextEdit> (kFreqMF2);
	ASSERT_NE (box, nullptr);
	click (*box);
	EXPECT_TRUE (box->isEditing ());
	EXPECT_TRUE (box->isTextSelected ());
	EXPECT_EQ (box->getEditText (), "800 Hz");
	EXPECT_EQ (frame ().getFocusView (), box);
	EXPECT_TRUE (host->log.empty ());
}

TEST_F (EditorInput, EnterAppliesTypedTextAsOneEdit)
{
	struct Case
	{
		Vst::ParamID id;
		std::string typed;
		double plain;
	};
	const Case cases[] = {
	    {kFreqMF2, "2.5k", 2500.0},     {kFreqMF2, "1.2 kHz", 1200.0},  {kGainMF2, "-3 dB", -3.0},
	    {kGainMF2, "+4", 4.0},          {kGainMF2, "99", 16.0},         {kv::ParamIds::kRange, "50 %", 50.0},
	    {kv::ParamIds::kLevel, "-6,5", -6.5}, {q (2), "2", 2.0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.typed);
		auto* box = find<CTextEdit> (c.id);
		ASSERT_NE (box, nullptr);
		host->log.clear ();
		click (*box);
		type (c.typed);
		EXPECT_EQ (box->getEditText (), c.typed);
		EXPECT_EQ (view->onKeyDown (0, kKeyReturn, 0), kResultTrue);
		EXPECT_FALSE (box->isEditing ());
		EXPECT_EQ (frame ().getFocusView (), nullptr);
		EXPECT_NEAR (plain (c.id), c.plain, 1e-9 * std::max (1.0, std::fabs (c.plain)));
		EXPECT_EQ (host->log, oneEdit (c.id));
		EXPECT_EQ (host->lastValue, controller->getParamNormalized (c.id));
	}
}

// Tab applies the typed value and opens the next value box of the column (Gain, Freq, Q),
// Shift+Tab the one before; each value is one edit.
TEST_F (EditorInput, TabAppliesTheValueAndOpensTheNextValueBox)
{
	auto* gainBox = find<CTextEdit> (kGainMF2);
	auto* freqBox = find<CTextEdit> (kFreqMF2);
	auto* qBox = find<CTextEdit> (q (2));
	ASSERT_TRUE (gainBox && freqBox && qBox);
	click (*freqBox);
	type ("1k");
	EXPECT_EQ (view->onKeyDown (0, kKeyTab, 0), kResultTrue);
	EXPECT_NEAR (plain (kFreqMF2), 1000.0, 1e-6);
	EXPECT_FALSE (freqBox->isEditing ());
	EXPECT_TRUE (qBox->isEditing ());
	type ("3");
	EXPECT_EQ (view->onKeyDown (0, kKeyTab, kShiftKey), kResultTrue);
	EXPECT_NEAR (plain (q (2)), 3.0, 1e-6);
	EXPECT_TRUE (freqBox->isEditing ());
	EXPECT_EQ (view->onKeyDown (0, kKeyTab, kShiftKey), kResultTrue);
	EXPECT_TRUE (gainBox->isEditing ());
	type ("4");
	EXPECT_EQ (view->onKeyDown (0, kKeyReturn, 0), kResultTrue);
	EXPECT_NEAR (plain (kGainMF2), 4.0, 1e-6);
	// Passing the Freq box with its text as it showed applies nothing.
	std::vector<std::string> expected = oneEdit (kFreqMF2);
	for (const auto id : {q (2), kGainMF2})
	{
		const std::vector<std::string> edit = oneEdit (id);
		expected.insert (expected.end (), edit.begin (), edit.end ());
	}
	EXPECT_EQ (host->log, expected);
}

// Enter or Shift+Tab on a value box whose text is as it showed applies nothing: the shown text
// is rounded, and reading it back would move the value. Switches have no value box.
TEST_F (EditorInput, ConfirmingAnUnchangedValueSendsNothing)
{
	for (const double value : {-1.0, 0.37, 0.8125})
		for (const kv::ParamSpec& entry : kv::parameterTable ())
		{
			const Vst::ParamID id = entry.id;
			SCOPED_TRACE (std::to_string (id) + " at " + std::to_string (value));
			auto* box = find<CTextEdit> (id);
			if (!box)
			{
				EXPECT_EQ (entry.kind, kv::ParamKind::toggle);
				continue;
			}
			if (value >= 0.)
				controller->setParamNormalized (id, value);
			const double before = controller->getParamNormalized (id);
			host->log.clear ();
			click (*box);
			EXPECT_EQ (view->onKeyDown (0, kKeyReturn, 0), kResultTrue);
			EXPECT_FALSE (box->isEditing ());
			click (*box);
			EXPECT_EQ (view->onKeyDown (0, kKeyTab, kShiftKey), kResultTrue);
			EXPECT_FALSE (box->isEditing ());
			view->onKeyDown (0, kKeyEscape, 0);
			EXPECT_EQ (controller->getParamNormalized (id), before);
			EXPECT_TRUE (host->log.empty ());
			EXPECT_EQ (controller->getHistory ().size (), 0u);
		}
}

TEST_F (EditorInput, EscapeAClickElsewhereAndRefusedTextLeaveTheValue)
{
	auto* box = find<CTextEdit> (kGainMF2);
	auto* otherBox = find<CTextEdit> (kFreqMF2);
	ASSERT_TRUE (box && otherBox);
	const double before = controller->getParamNormalized (kGainMF2);

	click (*box);
	type ("5");
	EXPECT_EQ (view->onKeyDown (0, kKeyEscape, 0), kResultTrue);
	EXPECT_FALSE (box->isEditing ());

	click (*box);
	type ("5");
	CPoint elsewhere (2, 2);
	frame ().onMouseDown (elsewhere, CButtonState (kLButton));
	EXPECT_FALSE (box->isEditing ());

	// A click on another value box cancels this one and opens that one.
	click (*box);
	click (*otherBox);
	EXPECT_FALSE (box->isEditing ());
	EXPECT_TRUE (otherBox->isEditing ());
	view->onKeyDown (0, kKeyEscape, 0);

	for (const char* garbage : {"loud", "nan", "1e999", "3 Hz", "1.2.3", ""})
	{
		SCOPED_TRACE (garbage);
		click (*box);
		view->onKeyDown (0, 1 /* Backspace */, 0);
		type (garbage);
		EXPECT_EQ (view->onKeyDown (0, kKeyReturn, 0), kResultTrue);
		// The field stays open in the error colour, its text selected for retyping.
		EXPECT_TRUE (box->isEditing ());
		EXPECT_TRUE (box->showsError ());
		EXPECT_EQ (box->getSelectedText (), garbage);
		view->onKeyDown (0, kKeyEscape, 0);
	}
	EXPECT_EQ (controller->getParamNormalized (kGainMF2), before);
	EXPECT_TRUE (host->log.empty ());
}

TEST_F (EditorInput, TheErrorColourShowsBrieflyAndInThePixels)
{
	auto* box = find<CTextEdit> (kGainMF2);
	click (*box);
	type ("x");
	frame ().render ();
	const CRect area = box->getFrameRect ();
	const uint32_t editing = frame ().getPixelBuffer ().getPixel (int (area.left) + 2, int (area.top) + 2);
	view->onKeyDown (0, kKeyReturn, 0);
	frame ().render ();
	const uint32_t error = frame ().getPixelBuffer ().getPixel (int (area.left) + 2, int (area.top) + 2);
	EXPECT_NE (error, editing);
	frame ().onIdle ();
	EXPECT_TRUE (box->showsError ());
	std::this_thread::sleep_for (CTextEdit::kErrorDuration + std::chrono::milliseconds (50));
	frame ().onIdle ();
	EXPECT_FALSE (box->showsError ());
	EXPECT_TRUE (box->isEditing ());
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST_F (EditorInput, KeysTheEditorDoesNotUseAreLeftToTheHost)
{
	// No field open, the mouse over no knob: space (play) and letters are the host's.
	EXPECT_EQ (view->onKeyDown (' ', 7 /* KEY_SPACE */, 0), kResultFalse);
	EXPECT_EQ (view->onKeyDown ('a', 0, 0), kResultFalse);
	EXPECT_EQ (view->onKeyDown (0, kKeyUp, 0), kResultFalse);
	EXPECT_EQ (view->onKeyUp (' ', 7, 0), kResultFalse);
	// With a field open it takes what it types, but not the host's Ctrl shortcuts.
	click (*find<CTextEdit> (kGainMF2));
	EXPECT_EQ (view->onKeyDown (' ', 7, 0), kResultTrue);
	EXPECT_EQ (view->onKeyDown ('s', 0, 8 /* kControlKey */), kResultFalse);
	view->onKeyDown (0, kKeyEscape, 0);
	EXPECT_EQ (view->onKeyDown (' ', 7, 0), kResultFalse);
	EXPECT_TRUE (host->log.empty ());
}

TEST_F (EditorInput, ArrowKeysStepTheKnobUnderTheMouse)
{
	auto* knob = find<CKnob> (kGainMF2);
	ASSERT_NE (knob, nullptr);
	hover (*knob);
	EXPECT_EQ (view->onKeyDown (0, kKeyUp, 0), kResultTrue);
	EXPECT_NEAR (plain (kGainMF2), 0.5, 1e-5);
	EXPECT_EQ (view->onKeyDown (0, kKeyDown, kShiftKey), kResultTrue);
	EXPECT_NEAR (plain (kGainMF2), 0.45, 1e-5);
	EXPECT_EQ (host->log, twoEdits (kGainMF2));
}

// ---------------------------------------------------------------------------------------------
// Wheel

TEST_F (EditorInput, OneWheelNotchIsAMusicalStepAndNothingIsSentAtTheEnds)
{
	struct Case
	{
		Vst::ParamID id;
		double from;     // plain value before
		double up;       // plain value after one notch up
		double fineUp;   // after one more notch up with Shift
	};
	const double semitone = std::pow (2.0, 1.0 / 12.0);
	const Case cases[] = {
	    {gain (0), 0.0, 0.5, 0.55},
	    {kv::ParamIds::kLevel, 0.0, 0.5, 0.55},
	    {kv::ParamIds::kRange, 50.0, 51.0, 51.1},
	    {frequency (1), 1000.0, 1000.0 * semitone, 1000.0 * semitone * std::pow (semitone, 0.1)},
	    {q (3), 2.0, 2.0 * semitone, 2.0 * semitone * std::pow (semitone, 0.1)},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.id);
		auto* knob = find<CKnob> (c.id);
		ASSERT_NE (knob, nullptr);
		controller->setParamNormalized (c.id, controller->plainParamToNormalized (c.id, c.from));
		const CPoint at = knob->getFrameRect ().getCenter ();
		host->log.clear ();
		ASSERT_TRUE (frame ().onWheel (at, 1.f, CButtonState ()));
		EXPECT_NEAR (plain (c.id), c.up, 2e-5 * std::max (1.0, c.up));
		ASSERT_TRUE (frame ().onWheel (at, 1.f, CButtonState (kShift)));
		EXPECT_NEAR (plain (c.id), c.fineUp, 2e-5 * std::max (1.0, c.up));
		EXPECT_EQ (host->log, twoEdits (c.id));

		// At either end a notch outward sends no gesture at all.
		for (double end : {0.0, 1.0})
		{
			controller->setParamNormalized (c.id, end);
			host->log.clear ();
			frame ().onWheel (at, end == 0.0 ? -1.f : 1.f, CButtonState ());
			EXPECT_TRUE (host->log.empty ()) << end;
			EXPECT_EQ (controller->getParamNormalized (c.id), end);
		}
	}
}

TEST (WheelSteps, PerKindOfParameter)
{
	for (const kv::ParamSpec& entry : kv::parameterTable ())
	{
		const double step = kv::wheelStep (entry);
		if (entry.kind == kv::ParamKind::toggle)
			EXPECT_EQ (step, 0.0);
		else
			EXPECT_GT (step, 0.0);
	}
	EXPECT_DOUBLE_EQ (kv::wheelStep (*kv::findParameter (gain (3))), 0.5 / 32.0);
	EXPECT_DOUBLE_EQ (kv::wheelStep (*kv::findParameter (kv::ParamIds::kLevel)), 0.5 / 48.0);
	EXPECT_DOUBLE_EQ (kv::wheelStep (*kv::findParameter (kv::ParamIds::kRange)), 0.01);
	// Twelve notches make an octave on every frequency knob.
	EXPECT_NEAR (kv::wheelStep (*kv::findParameter (frequency (0))) * 12.0, std::log (2.0) / std::log (100.0), 1e-12);
	EXPECT_NEAR (kv::wheelStep (*kv::findParameter (frequency (5))) * 12.0, std::log (2.0) / std::log (36.0), 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Context menus

TEST_F (EditorInput, RightClickAsksTheHostForItsMenuForThatParameter)
{
	struct Case
	{
		const char* what;
		std::function<CView* ()> control;
		Vst::ParamID id;
		std::vector<std::string> items;
	};
	const std::vector<std::string> valueItems {"", "", "Reset to default", "Enter value?"};
	const std::vector<std::string> switchItems {"", "", "Reset to default"};
	const Case cases[] = {
	    {"knob", [this] { return find<CKnob> (kGainMF2); }, kGainMF2, valueItems},
	    {"value box", [this] { return find<CTextEdit> (kFreqMF2); }, kFreqMF2, valueItems},
	    {"band switch", [this] { return find<COnOffButton> (kv::ParamIds::enabled (4)); }, kv::ParamIds::enabled (4),
	     switchItems},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.what);
		CView* control = c.control ();
		ASSERT_NE (control, nullptr);
		host->askedIds.clear ();
		click (*control, kRButton);
		ASSERT_EQ (host->askedIds, std::vector<long> {long (c.id)});
		EXPECT_EQ (host->menuView, view.get ());
		ASSERT_TRUE (host->menu);
		std::vector<std::string> names;
		for (const auto& [item, target] : host->menu->items)
			names.push_back (utf8 (item.name));
		EXPECT_EQ (names, c.items);
		EXPECT_TRUE (host->menu->items[1].first.flags & Vst::IContextMenuItem::kIsSeparator);
		const CPoint centre = control->getFrameRect ().getCenter ();
		ASSERT_EQ (host->menu->poppedAt.size (), 1u);
		EXPECT_EQ (host->menu->poppedAt[0].first, UCoord (std::lround (centre.x)));
		EXPECT_EQ (host->menu->poppedAt[0].second, UCoord (std::lround (centre.y)));
		// The right click itself changes nothing.
		EXPECT_TRUE (host->log.empty ());
	}
}

TEST_F (EditorInput, TheEditorsMenuItemsResetAndOpenTheField)
{
	controller->setParamNormalized (kGainMF2, 0.9);
	click (*find<CKnob> (kGainMF2), kRButton);
	ASSERT_TRUE (host->menu);
	EXPECT_TRUE (host->menu->choose ("Reset to default"));
	EXPECT_EQ (controller->getParamNormalized (kGainMF2), 0.5);
	EXPECT_EQ (host->log, oneEdit (kGainMF2));

	click (*find<CKnob> (kGainMF2), kRButton);
	EXPECT_TRUE (host->menu->choose ("Enter value?"));
	auto* box = find<CTextEdit> (kGainMF2);
	EXPECT_TRUE (box->isEditing ());
	EXPECT_EQ (box->getEditText (), "0.0 dB");
}

// "Enter value…", in the host's menu and in the editor's own, either opens a field that takes a
// value or is not offered: switches take no typed value.
TEST_F (EditorInput, EnterValueOpensAFieldOrIsNotOffered)
{
	struct Case
	{
		const char* what;
		std::function<CView* ()> control;
		Vst::ParamID id;
		const char* typed;  // null: no field is offered
		double plain;
	};
	const Vst::ParamID bandSwitch = kv::ParamIds::enabled (4);
	const Case cases[] = {
	    {"knob", [this] { return find<CKnob> (kGainMF2); }, kGainMF2, "-3", -3.0},
	    {"value box", [this] { return find<CTextEdit> (kFreqMF2); }, kFreqMF2, "2k", 2000.0},
	    {"band switch", [this] { return find<COnOffButton> (bandSwitch); }, bandSwitch, nullptr, 0.0},
	    {"Bypass", [this] { return find<COnOffButton> (kv::ParamIds::kBypass); }, kv::ParamIds::kBypass, nullptr, 0.0},
	};
	for (const bool hostMenus : {true, false})
	{
		close ();
		open (hostMenus);
		for (const Case& c : cases)
		{
			SCOPED_TRACE (std::string (c.what) + (hostMenus ? " in the host's menu" : " in the editor's menu"));
			CView* control = c.control ();
			ASSERT_NE (control, nullptr);
			host->menu = nullptr;
			click (*control, kRButton);
			ASSERT_TRUE (hostMenus ? host->menu != nullptr : !ownMenuEntries ().empty ());
			const bool chosen = hostMenus ? host->menu->choose ("Enter value?") : chooseInOwnMenu ("Enter value\u2026");
			if (!hostMenus && !chosen)
				view->onKeyDown (0, kKeyEscape, 0);
			EXPECT_EQ (chosen, c.typed != nullptr);
			if (!c.typed)
				continue;
			auto* box = find<CTextEdit> (c.id);
			ASSERT_TRUE (box->isEditing ());
			type (c.typed);
			EXPECT_EQ (view->onKeyDown (0, kKeyReturn, 0), kResultTrue);
			EXPECT_NEAR (plain (c.id), c.plain, 1e-9 * std::fabs (c.plain));
			EXPECT_EQ (frame ().getFocusView (), nullptr);
		}
	}
}

// Where the host offers no menu (IComponentHandler3), a right click opens the editor's own at
// the pointer, with the same items; nothing asks the host.
TEST_F (EditorInput, WithoutHostMenusRightClickOpensTheEditorsOwnMenu)
{
	close ();
	open (false);
	controller->setParamNormalized (kFreqMF2, 0.9);
	CKnob* knob = find<CKnob> (kFreqMF2);
	click (*knob, kRButton);
	EXPECT_EQ (ownMenuEntries (), (std::vector<std::string> {"Enter value\u2026", "Reset to default"}));
	const CPoint centre = knob->getFrameRect ().getCenter ();
	const CRect first = editor->getOwnMenu ().getMenu ()->getEntryRect (0);
	EXPECT_NEAR (first.left, centre.x, 2.);
	EXPECT_NEAR (first.top, centre.y, 3.);
	EXPECT_TRUE (host->log.empty ()) << "the right click itself changes nothing";
	ASSERT_TRUE (chooseInOwnMenu ("Reset to default"));
	EXPECT_EQ (controller->getParamNormalized (kFreqMF2), controller->getParameterObject (kFreqMF2)->getInfo ().defaultNormalizedValue);
	EXPECT_EQ (host->log, oneEdit (kFreqMF2));
	EXPECT_TRUE (ownMenuEntries ().empty ());

	auto* box = find<CTextEdit> (kFreqMF2);
	click (*box, kRButton);
	ASSERT_TRUE (chooseInOwnMenu ("Enter value\u2026"));
	EXPECT_TRUE (box->isEditing ());
	EXPECT_TRUE (box->isTextSelected ());
	EXPECT_TRUE (host->askedIds.empty ());
	// Reachable by parameter from anywhere in the editor, for views that show no value box.
	view->onKeyDown (0, kKeyEscape, 0);
	EXPECT_TRUE (editor->openTextEntry (kGainMF2));
	EXPECT_TRUE (find<CTextEdit> (kGainMF2)->isEditing ());
	EXPECT_FALSE (editor->openTextEntry (kv::ParamIds::kBypass));
}

// A curve handle stands for its band's Gain: the host's menu and its parameter finder; its menu
// (the host's or, without host menus, the editor's own) also switches the band and listens to it.
TEST_F (EditorInput, CurveHandlesOfferTheirGainsMenu)
{
	kv::KvResponseDisplay* display = nullptr;
	visit (&frame (), [&] (CView* v) {
		if (!display)
			display = dynamic_cast<kv::KvResponseDisplay*> (v);
	});
	ASSERT_NE (display, nullptr);
	const int band = 0;
	const CPoint parentOrigin = display->translateToFrame (CPoint ());
	CPoint handle = display->handleCentre (band) + parentOrigin;
	ASSERT_EQ (display->bandAt (display->handleCentre (band)), band);

	Vst::ParamID found = 0;
	ASSERT_EQ (editor->findParameter (int32 (handle.x), int32 (handle.y), found), kResultTrue);
	EXPECT_EQ (found, gain (band));

	const auto rightClick = [&] {
		frame ().onMouseDown (handle, CButtonState (kRButton));
		frame ().onMouseUp (handle, CButtonState (kRButton));
	};
	rightClick ();
	EXPECT_EQ (host->askedIds, std::vector<long> {long (gain (band))});
	ASSERT_TRUE (host->menu);
	EXPECT_TRUE (host->menu->choose ("Reset to default"));
	EXPECT_EQ (host->log, oneEdit (gain (band)));
	host->log.clear ();
	rightClick ();
	EXPECT_TRUE (host->menu->choose ("Switch LF off"));
	EXPECT_EQ (controller->getParamNormalized (kv::ParamIds::enabled (band)), 0.);
	EXPECT_EQ (host->log, oneEdit (kv::ParamIds::enabled (band)));

	close ();
	open (false);
	rightClick ();
	// No processor is connected here to hear a band: listening is offered, greyed.
	EXPECT_EQ (ownMenuEntries (),
	           (std::vector<std::string> {"Enter value\u2026", "Reset to default", "Switch LF off", "Listen to LF"}));
	EXPECT_FALSE (chooseInOwnMenu ("Listen to LF"));
	ASSERT_TRUE (chooseInOwnMenu ("Switch LF off"));
	EXPECT_EQ (controller->getParamNormalized (kv::ParamIds::enabled (band)), 0.);
	rightClick ();
	ASSERT_TRUE (chooseInOwnMenu ("Switch LF on"));
	EXPECT_EQ (controller->getParamNormalized (kv::ParamIds::enabled (band)), 1.);
	rightClick ();
	ASSERT_TRUE (chooseInOwnMenu ("Enter value\u2026"));
	EXPECT_TRUE (find<CTextEdit> (gain (band))->isEditing ());
	EXPECT_EQ (host->log, twoEdits (kv::ParamIds::enabled (band)));
}

// ---------------------------------------------------------------------------------------------
// Zoom

/** The host's frame: takes every size the view asks for and tells the view. */
class RecordingPlugFrame : public FObject, public IPlugFrame
{
public:
	tresult PLUGIN_API resizeView (IPlugView* resized, ViewRect* newSize) override
	{
		asked.push_back (*newSize);
		return resized->onSize (newSize);
	}
	std::vector<ViewRect> asked;

	OBJ_METHODS (RecordingPlugFrame, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (IPlugFrame)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

void clickSegment (CFrame& frame, const CSegmentButton& selector, size_t index)
{
	const CRect segment = selector.getFrameRect ();
	CPoint where (segment.left + segment.getWidth () * (index + 0.5) / kv::kZoomFactors.size (), segment.getCenter ().y);
	frame.onMouseDown (where, CButtonState (kLButton));
	frame.onMouseUp (where, CButtonState (kLButton));
}

TEST_F (EditorInput, EachZoomResizesThroughTheHostAndDrawsAtThatScale)
{
	auto plugFrame = owned (new RecordingPlugFrame);
	view->setFrame (plugFrame);
	const CRect units = frame ().getViewSize ();
	CSegmentButton* selector = zoomSelector ();
	ASSERT_NE (selector, nullptr);
	ASSERT_EQ (selector->getSegmentNames ().size (), kv::kZoomFactors.size ());
	EXPECT_EQ (selector->getSelectedSegment (), 0);
	// From the largest down, so that every step is a change.
	for (size_t index = kv::kZoomFactors.size (); index-- > 0;)
	{
		const double zoom = kv::kZoomFactors[index];
		SCOPED_TRACE (zoom);
		plugFrame->asked.clear ();
		clickSegment (frame (), *selector, index);
		if (index != 0)
		{
			ASSERT_EQ (plugFrame->asked.size (), 1u);
			EXPECT_EQ (plugFrame->asked[0].getWidth (), std::lround (units.getWidth () * zoom));
			EXPECT_EQ (plugFrame->asked[0].getHeight (), std::lround (units.getHeight () * zoom));
		}
		ViewRect size;
		view->getSize (&size);
		EXPECT_EQ (size.getWidth (), std::lround (units.getWidth () * zoom));
		EXPECT_EQ (frame ().getScaleFactor (), zoom);
		EXPECT_EQ (frame ().getViewSize (), units);
		EXPECT_EQ (selector->getSelectedSegment (), static_cast<int32_t> (index));
#if !defined(_WIN32)
		// The choice is remembered for the next editor.
		EXPECT_EQ (kv::readZoomSetting (kv::editorSettingsPath ()), zoom);
#endif
	}
	// Pixel for pixel what a fresh editor renders at the same scale.
	CPoint largest (selector->getFrameRect ().right - 2, selector->getFrameRect ().getCenter ().y);
	frame ().onMouseDown (largest, CButtonState (kLButton));
	frame ().render ();
	auto fresh = owned (controller->createView ("editor"));
#if defined(_WIN32)
	// Nothing is saved on Windows: the host's scale is the new editor's zoom. Told after
	// attaching, headless, no screen limits it.
	ASSERT_EQ (fresh->attached (nullptr, kPlatformTypeHeadless), kResultOk);
	FUnknownPtr<IPlugViewContentScaleSupport> scaling (fresh);
	ASSERT_TRUE (scaling);
	EXPECT_EQ (scaling->setContentScaleFactor (2.0f), kResultTrue);
#endif
	ViewRect freshSize;
	fresh->getSize (&freshSize);
	EXPECT_EQ (freshSize.getWidth (), std::lround (units.getWidth () * 2.0));
#if !defined(_WIN32)
	ASSERT_EQ (fresh->attached (nullptr, kPlatformTypeHeadless), kResultOk);
#endif
	auto* freshFrame = dynamic_cast<VST3Editor*> (fresh.get ())->getFrame ();
	freshFrame->render ();
	const PixelBuffer& zoomed = frame ().getPixelBuffer ();
	const PixelBuffer& expected = freshFrame->getPixelBuffer ();
	ASSERT_EQ (zoomed.getWidth (), expected.getWidth ());
	ASSERT_EQ (zoomed.getHeight (), expected.getHeight ());
	EXPECT_EQ (zoomed.data (), expected.data ());
	fresh->removed ();
	view->setFrame (nullptr);
}

#if defined(_WIN32)

// The host's content scale is the default, the switch shows it and the user may pick another
// zoom; a new scale from the host (the window moved to another monitor) rules again.
TEST_F (EditorInput, TheHostsScaleIsTheDefaultAndTheSwitchOffersOthers)
{
	auto plugFrame = owned (new RecordingPlugFrame);
	view->setFrame (plugFrame);
	FUnknownPtr<IPlugViewContentScaleSupport> scaling (view);
	ASSERT_TRUE (scaling);
	CSegmentButton* selector = zoomSelector ();
	ASSERT_NE (selector, nullptr);
	ASSERT_TRUE (selector->isVisible ());
	const CRect units = frame ().getViewSize ();
	struct Step
	{
		const char* what;
		std::function<void ()> act;
		double zoom;
	};
	const Step steps[] = {
	    {"the host sets 150 %", [&] { EXPECT_EQ (scaling->setContentScaleFactor (1.5f), kResultTrue); }, 1.5},
	    {"the user picks 100 %", [&] { clickSegment (frame (), *selector, 0); }, 1.0},
	    {"the user picks 200 %", [&] { clickSegment (frame (), *selector, 3); }, 2.0},
	    {"the host sets 125 %", [&] { EXPECT_EQ (scaling->setContentScaleFactor (1.25f), kResultTrue); }, 1.25},
	};
	for (const Step& step : steps)
	{
		SCOPED_TRACE (step.what);
		step.act ();
		EXPECT_EQ (frame ().getScaleFactor (), step.zoom);
		EXPECT_EQ (selector->getSelectedSegment (), static_cast<int32_t> (kv::nearestZoomIndex (step.zoom)));
		ViewRect size;
		view->getSize (&size);
		EXPECT_EQ (size.getHeight (), std::lround (units.getHeight () * step.zoom));
	}
	view->setFrame (nullptr);
}

#endif

#if !defined(_WIN32)

TEST (ZoomSettings, DpiPicksTheZoom)
{
	const std::pair<double, double> cases[] = {{96, 1.0},   {0, 1.0},    {-5, 1.0},  {NAN, 1.0}, {119.9, 1.0},
	                                           {120, 1.25}, {143, 1.25}, {144, 1.5}, {191, 1.5}, {192, 2.0},
	                                           {400, 2.0}};
	for (const auto& [dpi, zoom] : cases)
		EXPECT_EQ (kv::zoomForDpi (dpi), zoom) << dpi;
	const std::pair<const char*, std::optional<double>> resources[] = {
	    {"Xft.dpi:\t144\n", 144.0},
	    {"Xft.antialias:\t1\nXft.dpi:\t96\nXft.hinting:\t1\n", 96.0},
	    {"Xft.dpi: 120.5", 120.5},
	    {"Xft.dpi:\tlarge\n", std::nullopt},
	    {"Xft.dpi:\t-1\n", std::nullopt},
	    {"Xft.dpi:\t144 dpi\n", std::nullopt},
	    {"Xft.dpiX:\t144\n", std::nullopt},
	    {"", std::nullopt},
	    {nullptr, std::nullopt},
	};
	for (const auto& [text, dpi] : resources)
		EXPECT_EQ (VSTGUI::X11::parseXftDpi (text), dpi) << (text ? text : "null");
}

#endif

// The editor (840 x 640 units) and the screens it meets: the zoom asked for when its window,
// with room for the host's title bar and frame, fits the work area, else the largest offered
// zoom that fits.
TEST (ZoomSettings, TheLargestZoomThatFitsTheScreen)
{
	const kv::PixelSize editor {840., 640.};
	struct Case
	{
		double wanted;
		std::optional<kv::PixelSize> workArea;
		double zoom;
	};
	const Case cases[] = {
	    {2.0, kv::PixelSize {2560., 1600.}, 2.0},  // fits
	    {2.0, kv::PixelSize {1920., 1200.}, 1.5},  // an X11 screen: 1280 rows are too many
	    {2.0, kv::PixelSize {1920., 1160.}, 1.5},  // a Windows work area above the task bar
	    {2.0, kv::PixelSize {1920., 1080.}, 1.5},
	    {2.0, kv::PixelSize {1600., 2000.}, 1.5},  // a portrait screen: too narrow for 200 %
	    {1.5, kv::PixelSize {1600., 900.}, 1.25},
	    {1.25, kv::PixelSize {1366., 768.}, 1.0},
	    {1.0, kv::PixelSize {1366., 768.}, 1.0},
	    {1.0, kv::PixelSize {1024., 600.}, 1.0},   // nothing fits: the smallest offered
	    {0.75, kv::PixelSize {640., 480.}, 0.75},  // smaller than offered, asked for by a host
	    {1.75, kv::PixelSize {2560., 1440.}, 1.75},  // a host's scale that is not offered
	    {1.75, kv::PixelSize {1920., 1080.}, 1.5},
	    {2.0, std::nullopt, 2.0},                  // no screen to ask
	};
	for (const Case& c : cases)
	{
		const std::string area = c.workArea ? std::to_string (int (c.workArea->width)) + " x " +
		                                          std::to_string (int (c.workArea->height))
		                                    : "none";
		EXPECT_EQ (kv::fittingZoom (c.wanted, editor, c.workArea), c.zoom) << c.wanted << " on " << area;
	}
}

TEST (ZoomSettings, PathFollowsTheXdgRules)
{
	EXPECT_EQ (kv::editorSettingsPath ("/cfg", "/home/u"), "/cfg/kv-quill/editor.conf");
	EXPECT_EQ (kv::editorSettingsPath (nullptr, "/home/u"), "/home/u/.config/kv-quill/editor.conf");
	EXPECT_EQ (kv::editorSettingsPath ("relative", "/home/u"), "/home/u/.config/kv-quill/editor.conf");
	EXPECT_EQ (kv::editorSettingsPath ("", "/home/u"), "/home/u/.config/kv-quill/editor.conf");
	EXPECT_EQ (kv::editorSettingsPath (nullptr, nullptr), "");
	EXPECT_EQ (kv::editorSettingsPath (nullptr, "relative"), "");
}

TEST (ZoomSettings, BadFilesMeanTheDefault)
{
	// Paths as UTF-8, as the settings take them (the temporary folder may hold any characters).
	const std::filesystem::path folder = std::filesystem::temp_directory_path () / "kv-zoom-settings";
	std::filesystem::create_directories (folder);
	const auto inFolder = [&folder] (const char* name) { return (folder / name).u8string (); };
	const std::string path = inFolder ("editor.conf");
	const std::pair<std::string, std::optional<double>> cases[] = {
	    {"zoom=150\n", 1.5},
	    {"# chosen in the editor\n\nzoom = 125 \r\n", std::nullopt},
	    {"zoom=125\r\n", 1.25},
	    {"zoom=200", 2.0},
	    {"zoom=175\n", std::nullopt},
	    {"zoom=1.5\n", std::nullopt},
	    {"zoom=\n", std::nullopt},
	    {"zoom=150\nzoom=100\n", std::nullopt},
	    {"scale=150\n", std::nullopt},
	    {"", std::nullopt},
	    {std::string ("zoom=1\0" "50\n", 10), std::nullopt},
	    {"zoom=100\n" + std::string (5000, '#'), std::nullopt},
	    {"\xff\xfe" "zoom=150", std::nullopt},
	};
	for (const auto& [bytes, zoom] : cases)
	{
		std::ofstream (folder / "editor.conf", std::ios::binary | std::ios::trunc) << bytes;
		EXPECT_EQ (kv::readZoomSetting (path), zoom) << bytes.substr (0, 40);
	}
	EXPECT_EQ (kv::readZoomSetting (inFolder ("missing.conf")), std::nullopt);
	EXPECT_EQ (kv::readZoomSetting (folder.u8string ()), std::nullopt);  // a folder, not a file
	EXPECT_EQ (kv::readZoomSetting (""), std::nullopt);

	// Writing makes the folders, replaces the file whole and takes only the offered factors.
	const std::string nested = inFolder ("new/kv-quill/editor.conf");
	std::filesystem::remove_all (folder / "new");
	EXPECT_TRUE (kv::writeZoomSetting (nested, 1.25));
	EXPECT_EQ (kv::readZoomSetting (nested), 1.25);
	EXPECT_TRUE (kv::writeZoomSetting (nested, 2.0));
	EXPECT_EQ (kv::readZoomSetting (nested), 2.0);
	EXPECT_FALSE (kv::writeZoomSetting (nested, 1.75));
	EXPECT_FALSE (kv::writeZoomSetting ("", 1.0));
	EXPECT_EQ (kv::readZoomSetting (nested), 2.0);
	// A file where the folder should be: no settings, no failure.
	std::ofstream (folder / "blocked", std::ios::binary) << "x";
	EXPECT_FALSE (kv::writeZoomSetting (inFolder ("blocked/kv-quill/editor.conf"), 1.5));
}

} // namespace
