// The editor's header as the user works it, headless: undo and redo buttons (greyed when there
// is nothing to do) and keys, A | B and Copy, the preset menu and its name following the history,
// Save as with the question before a file is replaced, long and refused names, and the notice
// over the display that says what happened.
#include "controller/plugcontroller.h"
#include "editor/edithistorycontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/kvpresetbar.h"
#include "editor/kvpresetnotice.h"
#include "editor/editorsettings.h"
#include "editor/zoomsettings.h"
#include "params/parameters.h"
#include "presets/factorypresets.h"
#include "presets/presetfile.h"
#include "presets/presetnames.h"

#include "fixtures/viewsearch.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/lib/controls/ctextbutton.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace {

using namespace Steinberg;
using namespace VSTGUI;
namespace fs = std::filesystem;

// The SDK's key numbering (pluginterfaces/base/keycodes.h).
constexpr int16 kShift = 1 << 0;    // KeyModifier kShiftKey
// Modifier bit 2, the same value on every platform, so the shortcut tests below hold on each of
// them.
constexpr int16 kCommand = 1 << 2;  // KeyModifier kCommandKey: Ctrl on Windows and Linux, Command on a Mac
// For the letter Y: 'Y' - '0' is 89 - 48 = 41, so the code is 169. Z, just below, gives 170.
constexpr int16 kKeyY = 128 + ('Y' - '0');  // VirtualKeyCodes: letters from VKEY_FIRST_ASCII
constexpr int16 kKeyZ = 128 + ('Z' - '0');
constexpr int16 kKeyReturn = 4;     // VirtualKeyCodes KEY_RETURN
constexpr int16 kKeyEscape = 6;     // VirtualKeyCodes KEY_ESCAPE

std::vector<char> bytesOf (const fs::path& file)
{
	// If the file cannot be opened, the iterators are equal at once and the vector comes back
	// empty.
	std::ifstream in (file, std::ios::binary);
	return std::vector<char> (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char> ());
}

// Each test gets its own temporary folder, a new controller whose only preset folder is "presets"
// inside it, and an editor already open headless.
class EditorWorkflow : public testing::Test
{
protected:
	void SetUp () override
	{
		std::random_device seed;
		// The random suffix keeps tests that run side by side, or a run that left its folder
		// behind, from sharing files.
		folder = fs::temp_directory_path () / ("kv-editor-workflow-" + std::to_string (seed ()));
		fs::create_directories (folder);
#if !defined(_WIN32)
		// The zoom comes from a settings file that says 100 %, never from the user's own.
		const std::string configHome = (folder / "config").string ();
		ASSERT_TRUE (kv::writeZoomSetting (kv::editorSettingsPath (configHome.c_str (), nullptr), 1.0));
		// The variable is set with overwrite on, before the editor is created below, so the editor
		// finds the 100 % file written just above.
		setenv ("XDG_CONFIG_HOME", configHome.c_str (), 1);
#endif
		getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		controller = owned (new kv::PlugController);
		controller->initialize (nullptr);
		// The library sees only this folder, labelled "Your presets". Nothing in SetUp creates it.
		controller->getPresetLibrary ().setFolders ({{(folder / "presets").u8string (), "Your presets"}});
		view = owned (controller->createView ("editor"));
		ASSERT_TRUE (view);
		ASSERT_EQ (view->attached (nullptr, kPlatformTypeHeadless), kResultOk);
		editor = dynamic_cast<VST3Editor*> (view.get ());
		ASSERT_NE (editor, nullptr);
	}

	void TearDown () override
	{
		// The view is detached before its reference is dropped and before the controller is
		// terminated, the order in which a host closes a plug-in.
		if (view)
			view->removed ();
		view = nullptr;
		controller->terminate ();
#if !defined(_WIN32)
		unsetenv ("XDG_CONFIG_HOME");
#endif
		std::error_code ignored;
		// The error_code overload lets a folder that cannot be removed end the test quietly
		// instead of throwing.
		fs::remove_all (folder, ignored);
	}

	CFrame& frame () { return *editor->getFrame (); }

	template <typename View>
	View* find (const std::function<bool (View&)>& wanted)
	{
		// The tests take a null result to mean that no view matched.
		return findView<View> (&frame (), wanted);
	}

	template <typename View>
	View* tagged (int32_t tag)
	{
		return find<View> ([tag] (View& v) { return v.getTag () == tag; });
	}

	void clickAt (CPoint where)
	{
		// A press and a release at the same point, each routed by the frame to whatever view lies
		// there.
		frame ().onMouseDown (where, CButtonState (kLButton));
		frame ().onMouseUp (where, CButtonState (kLButton));
	}
	void click (CView& v) { clickAt (v.getFrameRect ().getCenter ()); }

	// The first preset bar found in the frame. The same goes for notice below. Both are
	// dereferenced at once.
	kv::KvPresetBar& bar () { return *find<kv::KvPresetBar> ([] (kv::KvPresetBar&) { return true; }); }
	kv::KvPresetNotice& notice () { return *find<kv::KvPresetNotice> ([] (kv::KvPresetNotice&) { return true; }); }
	// The text field now being edited, or null when no field is open.
	CTextEdit* openField () { return find<CTextEdit> ([] (CTextEdit& e) { return e.isEditing (); }); }
	/** The notice's first line, what happened ("" while it says nothing). */
	std::string said () { return notice ().isVisible () && !notice ().getLines ().empty () ? notice ().getLines ()[0] : ""; }

	/** Save as… with the typed name (the proposed one when empty) and Enter. */
	void saveAs (const std::string& name)
	{
		// The menu's title ends in the single ellipsis character U+2026, not three dots, and must
		// match exactly.
		ASSERT_TRUE (choose ("Save as\u2026"));
		ASSERT_NE (openField (), nullptr);
		type (name);
		// Return is sent as a virtual key with no character, through the plug view, as a host
		// passes it.
		view->onKeyDown (0, kKeyReturn, 0);
	}

	/** Opens the preset menu and clicks the entry with the title. */
	bool choose (const std::string& title)
	{
		// Opens the popup with a click. It then clicks the first entry whose title matches and
		// whose rectangle is not empty. It returns false if the popup did not open or no such
		// entry was found, and in that case the popup may still be open.
		COptionMenu* menu = bar ().getMenu ();
		click (*menu);
		for (int32_t i = 0; menu->isPopupOpen () && i < menu->getNbEntries (); ++i)
			if (menu->getEntry (i).getTitle () == title && !menu->getEntryRect (i).isEmpty ())
			{
				clickAt (menu->getEntryRect (i).getCenter ());
				return true;
			}
		return false;
	}

	/** Idle ticks of the preset bar until the folders' scan is collected. */
	void finishScan ()
	{
		// Calls the bar's idle handler about once a millisecond, which is when it collects the
		// scan. It gives up after 30 seconds, and the assertion then fails.
		const auto start = std::chrono::steady_clock::now ();
		while (controller->getPresetLibrary ().isScanning () &&
		       std::chrono::steady_clock::now () - start < std::chrono::seconds (30))
		{
			bar ().onIdle ();
			std::this_thread::sleep_for (std::chrono::milliseconds (1));
		}
		ASSERT_FALSE (controller->getPresetLibrary ().isScanning ());
	}

	std::vector<std::string> menuTitles ()
	{
		std::vector<std::string> titles;
		// Lists every entry the menu holds, headings and any "reading…" line included.
		for (int32_t i = 0; i < bar ().getMenu ()->getNbEntries (); ++i)
			titles.push_back (bar ().getMenu ()->getEntry (i).getTitle ());
		return titles;
	}

	void type (const std::string& text)
	{
		// Each character goes in as a key with no key code and no modifiers, as typing into the
		// open field.
		for (char c : text)
			view->onKeyDown (static_cast<char16> (c), 0, 0);
	}

	fs::path folder;
	IPtr<kv::PlugController> controller;
	IPtr<IPlugView> view;
	VST3Editor* editor = nullptr;
};

TEST_F (EditorWorkflow, UndoAndRedoButtonsGreyWithNothingToDoAndKeysStepTheHistory)
{
	auto* undo = tagged<CTextButton> (kv::HistoryTags::kUndo);
	auto* redo = tagged<CTextButton> (kv::HistoryTags::kRedo);
	ASSERT_TRUE (undo && redo);
	// With an empty history both buttons take no clicks.
	EXPECT_FALSE (undo->getMouseEnabled ());
	EXPECT_FALSE (redo->getMouseEnabled ());
	// Keys with nothing to do stay with the host.
	EXPECT_EQ (view->onKeyDown ('z', 0, kCommand), kResultFalse);

	const Vst::ParamID gain = kv::ParamIds::gain (2);
	// Makes one recorded edit from the gain's start value of 0.5, which the undo below restores.
	editor->performParameterEdit (gain, 0.75);
	EXPECT_TRUE (undo->getMouseEnabled ());
	click (*undo);
	EXPECT_EQ (controller->getParamNormalized (gain), 0.5);
	EXPECT_FALSE (undo->getMouseEnabled ());
	EXPECT_TRUE (redo->getMouseEnabled ());
	click (*redo);
	EXPECT_EQ (controller->getParamNormalized (gain), 0.75);


	// Every form in which hosts pass the shortcuts: the letter in either case with Ctrl (or a
	// Mac's Command or Ctrl), the letter's virtual key alone, or the control character.
	struct Keys
	{
		const char* name;
		char16 key;
		int16 keyCode;
		int16 modifiers;
	};
	// After each undo form, the redo button puts 0.75 back, so the next form has something to
	// undo.
	const Keys undoKeys[] = {
	    {"z with Ctrl", 'z', 0, kCommand},       {"Z with Ctrl (Caps Lock)", 'Z', 0, kCommand},
	    {"virtual key Z with Ctrl", 0, kKeyZ, kCommand},
	    {"control character 0x1A", 0x1A, 0, kCommand}, {"control character 0x1A alone", 0x1A, 0, 0},
	};
	// Each redo form starts with an undo click, so there is something to redo.
	const Keys redoKeys[] = {
	    {"Z with Ctrl+Shift", 'Z', 0, kCommand | kShift}, {"z with Ctrl+Shift", 'z', 0, kCommand | kShift},
	    {"virtual key Z with Ctrl+Shift", 0, kKeyZ, kCommand | kShift},
	    {"control character 0x1A with Shift", 0x1A, 0, kCommand | kShift},
	    {"y with Ctrl", 'y', 0, kCommand},         {"Y with Ctrl", 'Y', 0, kCommand},
	    {"virtual key Y with Ctrl", 0, kKeyY, kCommand}, {"control character 0x19", 0x19, 0, 0},
	};
	for (const Keys& keys : undoKeys)
	{
		SCOPED_TRACE (keys.name);
		// kResultTrue means the editor used the key. kResultFalse would hand it back to the host.
		EXPECT_EQ (view->onKeyDown (keys.key, keys.keyCode, keys.modifiers), kResultTrue);
		EXPECT_EQ (controller->getParamNormalized (gain), 0.5);
		click (*redo);
	}
	for (const Keys& keys : redoKeys)
	{
		SCOPED_TRACE (keys.name);
		click (*undo);
		EXPECT_EQ (view->onKeyDown (keys.key, keys.keyCode, keys.modifiers), kResultTrue);
		EXPECT_EQ (controller->getParamNormalized (gain), 0.75);
	}
	// Without Ctrl the letters are no shortcut.
	EXPECT_EQ (view->onKeyDown ('z', 0, 0), kResultFalse);
	// The virtual Z with Shift alone is no shortcut either, and the value stays where the redos
	// left it.
	EXPECT_EQ (view->onKeyDown (0, kKeyZ, kShift), kResultFalse);
	EXPECT_EQ (controller->getParamNormalized (gain), 0.75);
}

TEST_F (EditorWorkflow, TheCompareSwitchShowsWhatPlaysAndCopyFillsTheOther)
{
	auto* compare = tagged<CSegmentButton> (kv::HistoryTags::kCompareAB);
	auto* copy = tagged<CTextButton> (kv::HistoryTags::kCompareCopy);
	ASSERT_TRUE (compare && copy);
	const Vst::ParamID level = kv::ParamIds::kLevel;
	editor->performParameterEdit (level, 0.25);
	// Copy makes B hold everything A holds at this moment, Level 0.25 included, before A moves on
	// to 0.5.
	click (*copy);  // B = A with Level at 0.25
	editor->performParameterEdit (level, 0.5);
	const CRect area = compare->getFrameRect ();
	// Three quarters of the width lands in the second of the two segments, B. A quarter, below,
	// lands in A.
	clickAt (CPoint (area.left + area.getWidth () * 0.75, area.getCenter ().y));
	EXPECT_TRUE (controller->isPlayingB ());
	EXPECT_EQ (compare->getSelectedSegment (), 1);
	EXPECT_EQ (controller->getParamNormalized (level), 0.25);
	clickAt (CPoint (area.left + area.getWidth () * 0.25, area.getCenter ().y));
	EXPECT_FALSE (controller->isPlayingB ());
	EXPECT_EQ (controller->getParamNormalized (level), 0.5);
}

TEST_F (EditorWorkflow, TheMenuLoadsAPresetAndTheNameShowsEdits)
{
	// A fresh editor has loaded nothing.
	EXPECT_EQ (bar ().getMenu ()->getText (), "No preset");
	ASSERT_TRUE (choose ("Air"));
	EXPECT_FALSE (bar ().getMenu ()->isPopupOpen ());
	EXPECT_EQ (bar ().getMenu ()->getText (), "Air");
	EXPECT_EQ (controller->getParamNormalized (kv::ParamIds::gain (5)), 0.625);
	// The host's automation moves a value away from the preset and back, with no timer between.
	controller->setParamNormalized (kv::ParamIds::gain (5), 0.5);
	// The mark appears as soon as a value differs from the preset. Setting it back to the preset's
	// value clears the mark, so the bar compares values, not a "was edited" flag.
	EXPECT_EQ (bar ().getMenu ()->getTextMark (), kv::KvPresetBar::kModifiedMark);
	controller->setParamNormalized (kv::ParamIds::gain (5), 0.625);
	EXPECT_EQ (bar ().getMenu ()->getTextMark (), "");
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.5);
	// shownName is the text and the mark together. The menu keeps the bare name and carries the
	// mark apart from it.
	EXPECT_EQ (bar ().shownName (), std::string ("Air") + kv::KvPresetBar::kModifiedMark);
	EXPECT_EQ (bar ().getMenu ()->getText (), "Air");
	EXPECT_EQ (bar ().getMenu ()->getTextMark (), kv::KvPresetBar::kModifiedMark);
	// Headings are not entries.
	EXPECT_FALSE (choose ("Factory") && bar ().getMenu ()->getText () == "Factory");
}

TEST_F (EditorWorkflow, EveryFactoryPresetLoadsUnmodifiedFromTheMenuAndTheArrows)
{
	// The next arrow is found by its title, the single character U+25B6.
	auto* next = find<CTextButton> ([] (CTextButton& b) { return b.getTitle () == "\u25B6"; });
	ASSERT_NE (next, nullptr);
	for (std::size_t i = 0; i < kv::factoryPresetCount (); ++i)
	{
		const std::string name = kv::factoryPresets ()[i].name;
		SCOPED_TRACE (name);
		ASSERT_TRUE (choose (name));
		EXPECT_EQ (bar ().shownName (), name);
		// Text plus mark equal to the name means the bar shows no modified mark.
		EXPECT_EQ (bar ().getMenu ()->getText () + bar ().getMenu ()->getTextMark (), name) << "as the bar shows it";
		click (*next);
		click (*next);
		// Two steps forward wrap past the end. With 8 presets, index 7 steps to (7 + 2) % 8 = 1.
		const std::string stepped = kv::factoryPresets ()[(i + 2) % kv::factoryPresetCount ()].name;
		EXPECT_EQ (bar ().shownName (), stepped);
		EXPECT_EQ (bar ().getMenu ()->getText () + bar ().getMenu ()->getTextMark (), stepped) << "as the bar shows it";
	}
}

TEST_F (EditorWorkflow, EachLetterShowsThePresetItHolds)
{
	auto* copy = tagged<CTextButton> (kv::HistoryTags::kCompareCopy);
	auto* undo = tagged<CTextButton> (kv::HistoryTags::kUndo);
	ASSERT_TRUE (copy && undo);
	const CRect area = tagged<CSegmentButton> (kv::HistoryTags::kCompareAB)->getFrameRect ();
	// part is the fraction of the compare button's width where the click lands: 0.25 for A, 0.75
	// for B.
	const auto letter = [&] (double part) { clickAt (CPoint (area.left + area.getWidth () * part, area.getCenter ().y)); };
	const auto showA = [&] { letter (0.25); };
	const auto showB = [&] { letter (0.75); };
	const std::string modified = kv::KvPresetBar::kModifiedMark;

	ASSERT_TRUE (choose ("Air"));
	showB ();
	EXPECT_EQ (bar ().shownName (), "No preset") << "B holds a fresh instance's values";
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.5);
	EXPECT_EQ (bar ().shownName (), "No preset" + modified);
	showA ();
	EXPECT_EQ (bar ().shownName (), "Air");
	showB ();
	EXPECT_EQ (bar ().shownName (), "No preset" + modified) << "B keeps its change";
	// Loading while B plays puts Warmth into B. A keeps its Air.
	ASSERT_TRUE (choose ("Warmth"));
	showA ();
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.25);
	EXPECT_EQ (bar ().shownName (), "Air" + modified);
	// Copy from A while A plays, then the switch to B below. B now shows A's name with its mark.
	click (*copy);
	showB ();
	EXPECT_EQ (bar ().shownName (), "Air" + modified) << "a copy takes the name along";
	// The newest step is the switch to B, so undoing it goes back to A and its modified Air.
	click (*undo);
	EXPECT_EQ (bar ().shownName (), "Air" + modified) << "undoing the switch";
	// This undo takes back the copy, so B holds the Warmth it had loaded.
	click (*undo);
	showB ();
	EXPECT_EQ (bar ().shownName (), "Warmth") << "undoing the copy";
}

TEST_F (EditorWorkflow, TheNameFollowsUndoAndRedoOfALoadAndTheArrowsStepFromIt)
{
	ASSERT_TRUE (choose ("Air"));
	ASSERT_TRUE (choose ("Warmth"));
	auto* undo = tagged<CTextButton> (kv::HistoryTags::kUndo);
	auto* redo = tagged<CTextButton> (kv::HistoryTags::kRedo);
	auto* next = find<CTextButton> ([] (CTextButton& b) { return b.getTitle () == "\u25B6"; });
	ASSERT_TRUE (undo && redo && next);
	// Each undo of a load brings back the name that played before it. Undoing the first load gives
	// "No preset".
	click (*undo);
	EXPECT_EQ (bar ().getMenu ()->getText (), "Air");
	click (*undo);
	EXPECT_EQ (bar ().getMenu ()->getText (), "No preset");
	click (*redo);
	EXPECT_EQ (bar ().getMenu ()->getText (), "Air");
	// The arrow steps from the name that redo restored, Air, to the preset after it.
	click (*next);
	EXPECT_EQ (bar ().getMenu ()->getText (), "Warmth");
}

TEST_F (EditorWorkflow, TheMenuShowsReadingUntilTheFoldersAreReadThenUpdatesItself)
{
	// The editor started a scan as it opened. It is finished here so the one measured below is a
	// new scan.
	finishScan ();  // the one the editor started as it opened
	fs::create_directories (folder / "presets");
	// One valid preset, made from default values, written 3000 times under different names.
	const std::vector<char> bytes = kv::presetBytes (kv::PlugParams ());
	for (int i = 0; i < 3000; ++i)
		std::ofstream (folder / "presets" / ("Mine " + std::to_string (i) + ".vstpreset"), std::ios::binary)
		    .write (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
	const auto start = std::chrono::steady_clock::now ();
	click (*bar ().getMenu ());
	const double openMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now () - start).count ();
	ASSERT_TRUE (bar ().getMenu ()->isPopupOpen ());
	std::vector<std::string> titles = menuTitles ();
	// While the scan runs, the menu's last line says "reading…", and the factory presets are
	// already listed above it.
	EXPECT_EQ (titles.back (), "reading\u2026");
	EXPECT_NE (std::find (titles.begin (), titles.end (), "Air"), titles.end ());  // the factory presets at once

	finishScan ();
	// When the scan ends, the open popup is updated in place and the "reading…" line is gone.
	EXPECT_TRUE (bar ().getMenu ()->isPopupOpen ());
	titles = menuTitles ();
	EXPECT_EQ (std::count (titles.begin (), titles.end (), "reading\u2026"), 0);
	EXPECT_NE (std::find (titles.begin (), titles.end (), "Mine 0"), titles.end ());
	std::printf ("menu: opened in %.2f ms with 3000 files in the folder\n", openMs);
	// Opening the menu never waits for the folders.
	EXPECT_LT (openMs, 100.0);
}

TEST_F (EditorWorkflow, SaveAsAsksBeforeReplacingAndARefusedFileSaysWhy)
{
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.25);
	ASSERT_TRUE (choose ("Save as\u2026"));
	auto* field = find<CTextEdit> ([] (CTextEdit& e) { return e.isEditing (); });
	ASSERT_NE (field, nullptr);
	type ("Mine");
	view->onKeyDown (0, kKeyReturn, 0);
	// The preset is written into the library's folder under the typed name plus ".vstpreset".
	const fs::path file = folder / "presets" / "Mine.vstpreset";
	ASSERT_TRUE (fs::exists (file));
	EXPECT_EQ (bar ().getMenu ()->getText (), "Mine");

	// The same name again: nothing is written until "Replace".
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.5);
	// The file's time and size are recorded so the test can show the question writes nothing.
	const auto written = fs::last_write_time (file);
	const uintmax_t size = fs::file_size (file);
	ASSERT_TRUE (choose ("Save as\u2026"));
	// Return with nothing typed accepts the proposed name, which is the current one, Mine, so the
	// question appears.
	view->onKeyDown (0, kKeyReturn, 0);  // the proposed name is the current one
	// The Replace button is looked for among visible views only.
	auto* replace = find<CTextButton> ([] (CTextButton& b) { return b.getTitle () == "Replace" && b.isVisible (); });
	ASSERT_NE (replace, nullptr);
	EXPECT_EQ (fs::last_write_time (file), written);
	EXPECT_EQ (fs::file_size (file), size);
	click (*replace);
	// Only Replace writes the file, and it holds the newer Level.
	EXPECT_EQ (kv::readPresetFile (file.u8string ()).record.level, 0.5);
	EXPECT_FALSE (notice ().isAsking ());

	// A preset that turned into random bytes after the menu listed it: read again when chosen,
	// it is refused; the notice says why, and nothing moves.
	finishScan ();
	const std::vector<char> bytes = kv::presetBytes (kv::PlugParams ());
	// A valid preset, so the menu lists Noise after the scan started by the click below.
	std::ofstream (folder / "presets" / "Noise.vstpreset", std::ios::binary).write (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
	click (*bar ().getMenu ());
	finishScan ();
	bar ().getMenu ()->closePopup ();
	// The file is overwritten with text after it has been listed, so it fails only when it is read
	// again on loading.
	std::ofstream (folder / "presets" / "Noise.vstpreset", std::ios::binary) << "not a preset at all";
	ASSERT_TRUE (choose ("Noise"));
	// rfind with position 0 checks that the notice's first line starts with "Not loaded".
	EXPECT_EQ (said ().rfind ("Not loaded", 0), 0u) << said ();
	// The last line names the refused preset.
	EXPECT_EQ (notice ().getLines ().back (), "Noise");
	// Level keeps the 0.5 it had, so nothing was loaded.
	EXPECT_EQ (controller->getParamNormalized (kv::ParamIds::kLevel), 0.5);
}

TEST_F (EditorWorkflow, TheQuestionHasRoomOverTheDisplayAndEnterOrEscapeKeepTheFile)
{
	saveAs ("Mine");
	const fs::path file = folder / "presets" / "Mine.vstpreset";
	// The file's bytes after the first save, against which each kept file is compared below.
	const std::vector<char> first = bytesOf (file);
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.125);

	// Clear of the bar and the header, inside the display.
	saveAs ("");
	ASSERT_TRUE (notice ().isAsking ());
	const CRect panel = notice ().getFrameRect ();
	const CRect display = find<kv::KvAnalyzerDisplay> ([] (kv::KvAnalyzerDisplay&) { return true; })->getFrameRect ();
	EXPECT_FALSE (panel.rectOverlap (bar ().getFrameRect ()));
	// bound clips the panel to the display. If nothing is cut away, the panel lies wholly inside
	// the display.
	EXPECT_TRUE (CRect (panel).bound (display) == panel);
	EXPECT_EQ (notice ().getLines ().back (), "Mine");
	// While it asks, the notice takes the clicks over the display itself.
	EXPECT_EQ (frame ().getViewAt (notice ().getFrameRect ().getCenter (), true, true), &notice ());
	for (CTextButton* button : {find<CTextButton> ([] (CTextButton& b) { return b.getTitle () == "Replace"; }),
	                            find<CTextButton> ([] (CTextButton& b) { return b.getTitle () == "Keep"; })})
	{
		ASSERT_NE (button, nullptr);
		EXPECT_TRUE (button->isVisible ());
		// Each button lies wholly inside the panel.
		EXPECT_TRUE (CRect (button->getFrameRect ()).bound (panel) == button->getFrameRect ());
	}

	for (const int16 key : {kKeyReturn, kKeyEscape})
	{
		// A key that closed the question in the previous round is followed by a new question, so
		// each key is tried on one.
		if (!notice ().isAsking ())
			saveAs ("");
		ASSERT_TRUE (notice ().isAsking ());
		EXPECT_EQ (view->onKeyDown (0, key, 0), kResultTrue);
		EXPECT_FALSE (notice ().isAsking ()) << key;
		EXPECT_EQ (bytesOf (file), first) << key;
	}
	// After both keys the notice has gone from view.
	EXPECT_FALSE (notice ().isVisible ());

	// Replace saves what played when the question was asked, whatever moved since.
	saveAs ("");
	// Level moves after the question is asked. Replace must still write the 0.125 that played when
	// it was asked.
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.875);
	click (*find<CTextButton> ([] (CTextButton& b) { return b.getTitle () == "Replace"; }));
	EXPECT_EQ (kv::readPresetFile (file.u8string ()).record.level, 0.125);
	// What now plays, 0.875, differs from the file, so the name shows as modified.
	EXPECT_EQ (bar ().shownName (), std::string ("Mine") + kv::KvPresetBar::kModifiedMark);
}

TEST_F (EditorWorkflow, ALongNameIsCutPlainlyAndARefusedNameKeepsTheFieldOpen)
{
	// A factory name, in any case: the field stays open and the notice says why, whole.
	ASSERT_TRUE (choose ("Save as\u2026"));
	// A factory preset's name is refused. The field stays open with the typed text still in it.
	type ("Air");
	view->onKeyDown (0, kKeyReturn, 0);
	CTextEdit* field = openField ();
	ASSERT_NE (field, nullptr);
	EXPECT_EQ (field->getEditText (), "Air");
	ASSERT_FALSE (said ().empty ());
	PixelBuffer scratch (1, 1, 0);
	CDrawContext measure (scratch);
	// The label font from the editor's description is used to measure the notice's lines.
	const CFontDesc* label = editor->getUIDescription ()->getFont ("label");
	ASSERT_NE (label, nullptr);
	measure.setFont (*label);
	// The whole line must fit the notice's width less 16, so no part of it is cut off.
	EXPECT_LE (measure.getStringWidth (said ()), notice ().getViewSize ().getWidth () - 16.) << said ();
	view->onKeyDown (0, kKeyEscape, 0);
	EXPECT_EQ (openField (), nullptr);
	// The field is closed first so the Save as… below can open a new one in the menu's place.
	frame ().onIdle ();  // the window's timer gives the field's place back to the menu

	// 150 letters: saved under the first 100, and the notice says so in its first line.
	saveAs (std::string (150, 'x'));
	const std::string cut (kv::kMaxNameBytes, 'x');
	EXPECT_TRUE (fs::exists (folder / "presets" / (cut + ".vstpreset")));
	EXPECT_NE (said ().find ("cut to 100 bytes"), std::string::npos) << said ();
	EXPECT_LE (measure.getStringWidth (said ()), notice ().getViewSize ().getWidth () - 16.) << said ();
	// The bar shows the cut name, the one the file was saved under.
	EXPECT_EQ (bar ().shownName (), cut);
	editor->performParameterEdit (kv::ParamIds::kLevel, 0.25);
	// An edit after the save marks the cut name as modified, as with any other preset.
	EXPECT_EQ (bar ().getMenu ()->getTextMark (), kv::KvPresetBar::kModifiedMark);
}

TEST_F (EditorWorkflow, CopySaysItsDirectionAndConfirms)
{
	auto* copy = tagged<CTextButton> (kv::HistoryTags::kCompareCopy);
	ASSERT_NE (copy, nullptr);
	EXPECT_EQ (copy->getTitle (), "A \u2192 B");
	click (*copy);
	// Copy says what it did in the notice's first line.
	EXPECT_EQ (said (), "Copied A \u2192 B");
	// A message over the display lets clicks through to it.
	CView* underNotice = frame ().getViewAt (notice ().getFrameRect ().getCenter (), true, true);
	EXPECT_NE (dynamic_cast<kv::KvAnalyzerDisplay*> (underNotice), nullptr);
	const CRect compare = tagged<CSegmentButton> (kv::HistoryTags::kCompareAB)->getFrameRect ();
	clickAt (CPoint (compare.left + compare.getWidth () * 0.75, compare.getCenter ().y));
	ASSERT_TRUE (controller->isPlayingB ());
	// While B plays, Copy goes the other way, and its title says so.
	EXPECT_EQ (copy->getTitle (), "B \u2192 A");
	click (*copy);
	EXPECT_EQ (said (), "Copied B \u2192 A");
}

TEST_F (EditorWorkflow, ANewEditorKeepsTheHistoryAndCompareEvenWhenClosedWithTheMenuOpen)
{
	// The first recorded step. Range starts at 1.0, as the last undo shows.
	editor->performParameterEdit (kv::ParamIds::kRange, 0.5);
	const CRect compare = tagged<CSegmentButton> (kv::HistoryTags::kCompareAB)->getFrameRect ();
	clickAt (CPoint (compare.left + compare.getWidth () * 0.75, compare.getCenter ().y));  // B: the start values
	ASSERT_TRUE (controller->isPlayingB ());
	// The editor is closed while its preset popup is still open.
	click (*bar ().getMenu ());
	ASSERT_TRUE (bar ().getMenu ()->isPopupOpen ());
	view->removed ();

	// A new editor on the same controller. The history and the compare state live in the
	// controller and must show again here.
	view = owned (controller->createView ("editor"));
	ASSERT_EQ (view->attached (nullptr, kPlatformTypeHeadless), kResultOk);
	editor = dynamic_cast<VST3Editor*> (view.get ());
	ASSERT_NE (editor, nullptr);
	EXPECT_EQ (tagged<CSegmentButton> (kv::HistoryTags::kCompareAB)->getSelectedSegment (), 1);
	auto* undo = tagged<CTextButton> (kv::HistoryTags::kUndo);
	ASSERT_TRUE (undo && undo->getMouseEnabled ());
	// The newest step, the switch to B, is undone first and brings back A with its edit.
	click (*undo);  // the switch
	EXPECT_EQ (controller->getParamNormalized (kv::ParamIds::kRange), 0.5);
	EXPECT_FALSE (controller->isPlayingB ());
	click (*undo);  // the edit
	// The second undo takes back the edit, and Range is at its start value again.
	EXPECT_EQ (controller->getParamNormalized (kv::ParamIds::kRange), 1.0);
}

} // namespace
