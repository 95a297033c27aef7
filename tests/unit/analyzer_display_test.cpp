// The analyzer in the editor: the display reads the processor's ring on the frame's idle rounds and
// draws the tone at its column, the switch hides it (and its analysis stops), a controller
// without a ring says so, and every teardown order leaves nothing dangling (the AddressSanitizer
// run). The level meters beside it read the same ring: their clip light and Match level button.
#include "controller/plugcontroller.h"
#include "editor/editorsettings.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/zoomsettings.h"
#include "editor/kvlevelmeters.h"

#include "forwardingpeer.h"
#include "processortestkit.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace kv {
namespace {

using namespace VSTGUI;
using kvhost::ProcessBuffers;

constexpr double kTwoPi = 6.283185307179586;
// Samples per process call, matching the maximum block size given in the process setup.
constexpr int32 kBlock = 512;

// Searches depth-first, checking the view itself and then each child in turn, and returns the
// first match or null.
template <typename View>
View* findView (CView* view)
{
	if (auto* found = dynamic_cast<View*> (view))
		return found;
	if (auto* container = dynamic_cast<CViewContainer*> (view))
		for (uint32_t i = 0; i < container->getNbViews (); ++i)
			if (View* found = findView<View> (container->getView (i)))
				return found;
	return nullptr;
}

KvAnalyzerDisplay* findDisplay (CView* view)
{
	return findView<KvAnalyzerDisplay> (view);
}

/** A processor playing at 48 kHz, its controller connected to it, and an open headless editor. */
class AnalyzerDisplay : public ::testing::Test
{
protected:
	// The order matters: the processor and controller initialize with the host context, the
	// processor is connected to the peer built on the controller, processing is set up at 48 kHz
	// and activated, and only then does the editor open.
	void SetUp () override
	{
#if defined(_WIN32)
		// The test profile's own settings file (Wine's throwaway prefix), from the defaults.
		std::filesystem::remove (std::filesystem::u8path (editorSettingsPath ()));
#else
		// The editor's settings come from a file of the test's own, never from the user's.
		if (const char* before = std::getenv ("XDG_CONFIG_HOME"))
			configHomeBefore = before;
		configHome = testing::TempDir () + "kv-analyzer-display-config";
		std::filesystem::remove_all (configHome);
		// Writes a zoom of 1.0 to the settings file under the temporary config home before
		// XDG_CONFIG_HOME points there, so the editor never reads the user's file.
		ASSERT_TRUE (writeZoomSetting (editorSettingsPath (configHome.c_str (), nullptr), 1.0));
		setenv ("XDG_CONFIG_HOME", configHome.c_str (), 1);
#endif
		// The editor loads its resources from here.
		getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		processor->initialize (host.get ());
		controller->initialize (host.get ());
		processor->connect (peer);
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
		processor->setupProcessing (setup);
		processor->setActive (true);
		openEditor ();
	}
	// The editor closes first, then the processor, then the controller. The processor, peer and
	// controller are each checked for null because some tests release them early.
	void TearDown () override
	{
		closeEditor ();
		if (processor)
		{
			processor->setActive (false);
			if (peer)
				processor->disconnect (peer);
			processor->terminate ();
		}
		if (controller)
			controller->terminate ();
		// The tests that follow read the settings they had, not the choices made here.
#if defined(_WIN32)
		std::filesystem::remove (std::filesystem::u8path (editorSettingsPath ()));
#else
		std::filesystem::remove_all (configHome);
		// Puts back the XDG_CONFIG_HOME value from before the test, or unsets it if there was
		// none.
		if (configHomeBefore)
			setenv ("XDG_CONFIG_HOME", configHomeBefore->c_str (), 1);
		else
			unsetenv ("XDG_CONFIG_HOME");
#endif
	}

	void openEditor ()
	{
		// createView returns a new reference, which owned() adopts; dropping view releases the
		// editor.
		view = owned (controller->createView ("editor"));
		editor = dynamic_cast<VST3Editor*> (view.get ());
		ASSERT_NE (editor, nullptr);
		ASSERT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultOk);
		display = findDisplay (editor->getFrame ());
		ASSERT_NE (display, nullptr);
		// The audio plays faster than real time: the pacing follows the time played.
		display->setPacingClock ([this] { return double (phase) / 48000.0; });
		if (auto* meters = findView<KvLevelMeters> (editor->getFrame ()))
			meters->setPacingClock ([this] { return double (phase) / 48000.0; });
	}
	void closeEditor ()
	{
		// Called with no editor open as well, both from TearDown and when the editor is reopened.
		if (editor)
			editor->removed ();
		editor = nullptr;
		display = nullptr;
		view = nullptr;
	}

	/** Plays a sine through the processor, running the frame's idle round as a window's timer would. */
	void play (double hz, double seconds, double amplitude = 0.25)
	{
		// Truncated to whole blocks: 0.5 s gives 24000 / 512 = 46 blocks, which is 23552 samples.
		const auto blocks = static_cast<int> (seconds * 48000.0 / kBlock);
		for (int block = 0; block < blocks; ++block)
		{
			for (int32 i = 0; i < kBlock; ++i)
			{
				// The phase carries over from one call to the next, so consecutive plays join
				// without a jump in the sine.
				const double value = amplitude * std::sin (kTwoPi * hz * double (phase++) / 48000.0);
				buffers.setInput (0, i, value);
				buffers.setInput (1, i, value);
			}
			processor->process (buffers.data (kBlock));
			// The frame idles every second block, about every 1024 samples. It is skipped when no
			// editor is open, because some tests play after closing it.
			if (editor && block % 2 == 0)
				editor->getFrame ()->onIdle ();
		}
	}

	/** The axes' column where the drawn output level is highest. */
	int loudestColumn () const
	{
		// Ties keep the lower column, because only a strictly higher level replaces the current
		// one.
		int loudest = 0;
		for (int column = 1; column < display->getAxes ().columnCount (); ++column)
			if (display->outputLevelAt (column) > display->outputLevelAt (loudest))
				loudest = column;
		return loudest;
	}

	void click (const CRect& area)
	{
		click (*display, area.getCenter ());
	}
	/** A left click at a point in the view's parent coordinates. */
	void click (CView& view, const CPoint& point)
	{
		// The point is taken in the view's parent coordinates and converted to frame coordinates
		// before the press and release.
		CPoint where = view.translateToFrame (point);
		editor->getFrame ()->onMouseDown (where, CButtonState (kLButton));
		editor->getFrame ()->onMouseUp (where, CButtonState (kLButton));
	}

	/** Opens the choices' menu with a click on its button and picks the entry with the title. */
	void chooseFromMenu (const std::string& title)
	{
		click (display->choicesButtonRect ());
		COptionMenu* menu = nullptr;
		CFrame* frame = editor->getFrame ();
		// The menu is looked for among the frame's direct children, and the last one with its
		// popup open is taken.
		for (uint32_t i = 0; i < frame->getNbViews (); ++i)
			if (auto* candidate = dynamic_cast<COptionMenu*> (frame->getView (i)); candidate && candidate->isPopupOpen ())
				menu = candidate;
		ASSERT_NE (menu, nullptr) << "the button opens the menu";
		for (int32_t index = 0; index < menu->getNbEntries (); ++index)
			if (menu->getEntry (index).getTitle () == title)
			{
				CPoint where = menu->getEntryRect (index).getCenter ();
				frame->onMouseDown (where, CButtonState (kLButton));
				frame->onMouseUp (where, CButtonState (kLButton));
				return;
			}
		// Non-fatal, so the test goes on after a missing title and reports every failure.
		ADD_FAILURE () << "no entry " << title;
	}

	/** The plot's pixels below the corner's rows and left of the scale's texts, as drawn last. */
	std::vector<uint32_t> plotPixels ()
	{
		// Rendering first makes the pixel buffer match the current state before it is read.
		editor->getFrame ()->render ();
		const ResponseAxes& axes = display->getAxes ();
		const CPoint topLeft = display->translateToFrame (CPoint (axes.left + 1., axes.top + 45.));
		const CPoint bottomRight = display->translateToFrame (CPoint (axes.right - 45., axes.bottom - 1.));
		const PixelBuffer& pixels = editor->getFrame ()->getPixelBuffer ();
		std::vector<uint32_t> area;
		for (int y = int (topLeft.y); y < int (bottomRight.y); ++y)
			for (int x = int (topLeft.x); x < int (bottomRight.x); ++x)
				area.push_back (pixels.getPixel (x, y));
		return area;
	}

	// Messages need a host context to be allocated.
	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<PlugProcessor> processor = owned (new PlugProcessor);
	IPtr<PlugController> controller = owned (new PlugController);
	// Built on the controller, so it is declared after it.
	IPtr<kvtest::ForwardingPeer> peer = owned (new kvtest::ForwardingPeer (*controller));
	IPtr<IPlugView> view;
	VST3Editor* editor = nullptr;
	KvAnalyzerDisplay* display = nullptr;
	ProcessBuffers buffers {Vst::kSample32, kBlock};
	// Shared by play() and by both pacing clocks, so the display's time advances only as audio is
	// played.
	int64_t phase = 0;
	std::string configHome;
	// Empty when XDG_CONFIG_HOME was not set before the test.
	std::optional<std::string> configHomeBefore;
};

size_t differingPixels (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
	size_t count = 0;
	// Pixels are compared only up to the shorter of the two lengths.
	for (size_t i = 0; i < std::min (a.size (), b.size ()); ++i)
		count += a[i] != b[i] ? 1 : 0;
	return count;
}

TEST_F (AnalyzerDisplay, TicksDrawTheToneAtItsColumn)
{
	EXPECT_TRUE (display->isAnalyzerShown ());
	EXPECT_TRUE (display->isAnalyzerAvailable ());
	EXPECT_EQ (display->analyzerNote (), "no tilt");
	// Clears the dirty rects, so the check after each play sees only the redraw that the new
	// analysis asked for.
	editor->getFrame ()->render ();
	for (double hz : {250.0, 4000.0})
	{
		play (hz, 0.5);
		EXPECT_FALSE (editor->getFrame ()->getDirtyRects ().empty ()) << "a new analysis asks for a redraw";
		editor->getFrame ()->render ();
		const ResponseAxes& axes = display->getAxes ();
		// The loudest column's centre must lie within 3 pixels of where the axes put the tone's
		// frequency.
		EXPECT_NEAR (axes.left + loudestColumn () + 0.5, axes.xForHz (hz), 3.0) << hz;
		EXPECT_GT (display->outputLevelAt (loudestColumn ()), -40.0f) << hz;
	}
}

TEST_F (AnalyzerDisplay, SwitchHidesTheSpectrumAndItsAnalysisStops)
{
	click (display->switchRect ());
	EXPECT_FALSE (display->isAnalyzerShown ());
	EXPECT_EQ (display->analyzerNote (), "");
	const std::shared_ptr<AnalyzerFeed> feed = controller->getAnalyzerFeed ();
	EXPECT_FALSE (feed->hasDisplay ());
	// The number of frames analysed so far, which must not grow while the display is hidden.
	const size_t analysed = feed->analyzer ().frames ();
	play (1000.0, 0.3);
	EXPECT_EQ (feed->analyzer ().frames (), analysed) << "analysed while hidden";
	// The level meters still read the processor's audio.
	EXPECT_LT (controller->getLevelWatch ().reading (LevelWatch::input).peakDb, 0.0);
	EXPECT_GT (controller->getLevelWatch ().reading (LevelWatch::input).peakDb, -60.0);

	click (display->switchRect ());
	EXPECT_TRUE (display->isAnalyzerShown ());
	play (1000.0, 0.3);
	EXPECT_GT (feed->analyzer ().frames (), analysed);
}

TEST_F (AnalyzerDisplay, ControllerWithoutARingSaysTheAnalyzerIsUnavailable)
{
	// Initialized with no context and connected to no processor, so it has no ring for its display
	// to read.
	auto lone = owned (new PlugController);
	lone->initialize (nullptr);
	auto loneView = owned (lone->createView ("editor"));
	auto* loneEditor = dynamic_cast<VST3Editor*> (loneView.get ());
	ASSERT_NE (loneEditor, nullptr);
	ASSERT_EQ (loneEditor->attached (nullptr, kPlatformTypeHeadless), kResultOk);
	KvAnalyzerDisplay* loneDisplay = findDisplay (loneEditor->getFrame ());
	ASSERT_NE (loneDisplay, nullptr);
	EXPECT_FALSE (loneDisplay->isAnalyzerAvailable ());
	EXPECT_EQ (loneDisplay->analyzerNote (), "Analyzer unavailable");
	// Idling and rendering must still run without a ring.
	loneEditor->getFrame ()->onIdle ();
	loneEditor->getFrame ()->render ();
	loneEditor->removed ();
	loneView = nullptr;
	lone->terminate ();
}

TEST_F (AnalyzerDisplay, ProcessorTerminatedWhileTheEditorIsOpen)
{
	play (1000.0, 0.2);
	processor->setActive (false);
	processor->disconnect (peer);
	processor->terminate ();
	// Nulled so that TearDown skips the processor.
	processor = nullptr;
	editor->getFrame ()->onIdle ();
	editor->getFrame ()->render ();
	EXPECT_TRUE (display->isAnalyzerAvailable ()) << "the editor keeps the ring it had";
	EXPECT_GT (display->outputLevelAt (loudestColumn ()), -60.0f);
}

TEST_F (AnalyzerDisplay, EditorOpensAndClosesWhileTheAudioThreadRuns)
{
	std::atomic<bool> stop {false};
	// Uses buffers of its own, separate from play()'s, and keeps processing until stop is set
	// while the main thread closes and reopens the editor four times. It is joined before TearDown
	// runs.
	std::thread audio ([&] {
		ProcessBuffers own (Vst::kSample32, kBlock);
		for (int32 i = 0; i < kBlock; ++i)
			own.setInput (0, i, 0.5 * std::sin (0.05 * i));
		while (!stop.load ())
			processor->process (own.data (kBlock));
	});
	for (int round = 0; round < 4; ++round)
	{
		closeEditor ();
		openEditor ();
		for (int tick = 0; tick < 3; ++tick)
		{
			editor->getFrame ()->onIdle ();
			editor->getFrame ()->render ();
		}
	}
	stop.store (true);
	audio.join ();
}

TEST_F (AnalyzerDisplay, ControllerReleasedFirst)
{
	// The host ends its controller while the editor is open and the processor plays.
	processor->disconnect (peer);
	// Both are nulled so that TearDown skips the disconnect and the controller's terminate.
	peer = nullptr;
	controller->terminate ();
	controller = nullptr;
	play (1000.0, 0.2);
	editor->getFrame ()->render ();
	EXPECT_GT (display->outputLevelAt (loudestColumn ()), -60.0f);
	closeEditor ();
	// Plays with no editor open; play() skips the idle round in that case.
	play (1000.0, 0.05);
}

TEST_F (AnalyzerDisplay, FreezeHoldsThePictureWhileTheToneMoves)
{
	play (1000.0, 0.5);
	editor->getFrame ()->render ();
	const int held = loudestColumn ();
	const float heldDb = display->outputLevelAt (held);
	click (display->freezeRect ());
	EXPECT_TRUE (display->isFrozen ());
	play (4000.0, 1.0);
	editor->getFrame ()->render ();
	EXPECT_EQ (loudestColumn (), held);
	// Compared exactly, because a frozen picture must not change at all.
	EXPECT_EQ (display->outputLevelAt (held), heldDb) << "a frozen picture neither falls nor rises";

	click (display->freezeRect ());
	EXPECT_FALSE (display->isFrozen ());
	play (4000.0, 0.5);
	editor->getFrame ()->render ();
	EXPECT_NEAR (display->getAxes ().left + loudestColumn () + 0.5, display->getAxes ().xForHz (4000.0), 3.0);
}

TEST_F (AnalyzerDisplay, SidesDrawWhatTheySay)
{
	play (1000.0, 0.5);
	click (display->freezeRect ());  // one picture for every render below
	auto drawnWith = [&] (AnalyzerSides sides) {
		// Only the sides change, and the picture stays frozen, so the four renders differ only in
		// what each setting draws.
		AnalyzerChoices choices = display->analyzerChoices ();
		choices.sides = sides;
		display->setAnalyzerChoices (choices);
		return plotPixels ();
	};
	const std::vector<uint32_t> both = drawnWith (AnalyzerSides::both);
	const std::vector<uint32_t> input = drawnWith (AnalyzerSides::input);
	const std::vector<uint32_t> output = drawnWith (AnalyzerSides::output);
	// A hidden analyzer gives the empty plot that each setting is compared against.
	display->setAnalyzerShown (false);
	const std::vector<uint32_t> none = plotPixels ();
	// The output's fill covers far more than the input's line; both is each of them.
	EXPECT_GT (differingPixels (input, none), 0u) << "the input's line";
	EXPECT_GT (differingPixels (output, none), 5 * differingPixels (input, none)) << "the output's fill";
	EXPECT_GT (differingPixels (both, output), 0u) << "both: the line over the fill";
	EXPECT_GT (differingPixels (both, input), differingPixels (input, none)) << "both: the fill";
}

TEST_F (AnalyzerDisplay, ChoicesSurviveReopeningTheEditor)
{
	// A file as earlier versions wrote it: the zoom alone.
	ASSERT_TRUE (writeZoomSetting (editorSettingsPath (), 1.0));
	closeEditor ();
	openEditor ();
	// A file with only the zoom must open with the default choices.
	EXPECT_TRUE (display->analyzerChoices () == AnalyzerChoices ());
	chooseFromMenu ("Fast (60 dB/s)");
	chooseFromMenu ("High (sharp)");
	chooseFromMenu ("+1.5 dB/oct");
	chooseFromMenu ("Output");
	EXPECT_EQ (display->analyzerNote (), "tilt +1.5 dB/oct") << "the legend follows the tilt";

	closeEditor ();
	openEditor ();
	const AnalyzerChoices& reopened = display->analyzerChoices ();
	EXPECT_EQ (reopened.speed, AnalyzerSpeed::fast);
	EXPECT_EQ (reopened.resolution, AnalyzerResolution::high);
	// The "+1.5 dB/oct" entry is stored as the steep tilt.
	EXPECT_EQ (reopened.tilt, AnalyzerTilt::steep);
	EXPECT_EQ (reopened.sides, AnalyzerSides::output);
	EXPECT_EQ (display->analyzerNote (), "tilt +1.5 dB/oct");
	// 8192 is the length the high resolution gives at 48 kHz.
	EXPECT_EQ (controller->getAnalyzerFeed ()->analyzer ().fftSize (), 8192u) << "the analysis took them too";
	EXPECT_EQ (readZoomSetting (editorSettingsPath ()), 1.0) << "the zoom stays as it was";
	chooseFromMenu ("-3 dB/oct (white noise flat)");
	EXPECT_EQ (display->analyzerNote (), "tilt -3 dB/oct");
}

TEST_F (AnalyzerDisplay, MetersRedrawOnlyForSomethingNewAndHoldTheClipUntilClicked)
{
	auto* meters = findView<KvLevelMeters> (editor->getFrame ());
	ASSERT_NE (meters, nullptr);
	editor->getFrame ()->render ();
	editor->getFrame ()->onIdle ();
	EXPECT_TRUE (editor->getFrame ()->getDirtyRects ().empty ()) << "nothing played, nothing to draw";

	processor->params.level = 1.0;  // +12 dB: a -6 dBFS sine reaches +6 dBFS
	// Applies the new level before the tone plays.
	processor->updateCoefficients (true);
	// An amplitude of 0.5 is a -6 dBFS sine.
	play (1000.0, 0.3, 0.5);
	EXPECT_FALSE (editor->getFrame ()->getDirtyRects ().empty ());
	editor->getFrame ()->render ();
	EXPECT_TRUE (meters->getShown ().clipped[LevelWatch::output]);
	EXPECT_FALSE (meters->getShown ().clipped[LevelWatch::input]);
	EXPECT_GT (meters->getShown ().peak[LevelWatch::output], meters->getShown ().peak[LevelWatch::input]);

	// Clicking the input's light must leave the output's light on.
	click (*meters, meters->clipLightRect (LevelWatch::input).getCenter ());
	EXPECT_TRUE (meters->getShown ().clipped[LevelWatch::output]) << "the other side's light stays";
	click (*meters, meters->clipLightRect (LevelWatch::output).getCenter ());
	EXPECT_FALSE (meters->getShown ().clipped[LevelWatch::output]);
	// The click also clears the clip held in the controller's level watch, not only the light on
	// screen.
	EXPECT_FALSE (controller->getLevelWatch ().reading (LevelWatch::output).clipped);
}

TEST_F (AnalyzerDisplay, MatchLevelButtonWithoutSignalSaysSoAndChangesNothing)
{
	auto* meters = findView<KvLevelMeters> (editor->getFrame ());
	ASSERT_NE (meters, nullptr);
	const double level = controller->getParamNormalized (ParamIds::kLevel);
	// Nothing has been played, so there is no signal to match.
	click (*meters, meters->matchButtonRect ().getCenter ());
	EXPECT_NE (controller->getPresetStatus ().message.find ("too little signal"), std::string::npos);
	EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), level);
	// Nothing changed, so nothing was added to the undo history.
	EXPECT_FALSE (controller->canUndo ());
}

} // namespace
} // namespace kv
