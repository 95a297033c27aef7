// The editor draws only what changed, and that must never show: after edits, analyzer frames and
// a zoom change, drawn by partial repaints, the picture equals a whole repaint of the same state
// pixel for pixel (both draw the same layers in the same order, so not even blending may differ);
// a parameter changed by the host marks its knob, its value and the display; a hidden window
// draws nothing and catches up when shown. Also the analyzer's pacing, as a table.
#include "controller/plugcontroller.h"
#include "editor/analyzerpacing.h"
#include "editor/kvanalyzerdisplay.h"
#include "params/parameters.h"
#include "processor/plugprocessor.h"

#include "forwardingpeer.h"
#include "processbuffers.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv {
namespace {

using namespace VSTGUI;
using namespace Steinberg;

constexpr int32 kBlock = 512;
constexpr double kRate = 48000.0;

template <typename ViewType>
void collect (CView* view, std::vector<ViewType*>& found)
{
	if (auto* match = dynamic_cast<ViewType*> (view))
		found.push_back (match);
	if (auto* container = dynamic_cast<CViewContainer*> (view))
		for (uint32_t i = 0; i < container->getNbViews (); ++i)
			collect (container->getView (i), found);
}

/** A playing processor, its controller and an open headless editor whose analyzer follows the
    time of the audio played. */
class EditorRepaint : public ::testing::Test
{
protected:
	void SetUp () override
	{
		getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		processor->initialize (host.get ());
		controller->initialize (host.get ());
		processor->connect (peer);
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, kBlock, kRate};
		processor->setupProcessing (setup);
		processor->setActive (true);
		view = owned (controller->createView ("editor"));
		editor = dynamic_cast<VST3Editor*> (view.get ());
		ASSERT_NE (editor, nullptr);
		ASSERT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultOk);
		std::vector<KvAnalyzerDisplay*> displays;
		collect (editor->getFrame (), displays);
		ASSERT_EQ (displays.size (), 1u);
		display = displays.front ();
		display->setPacingClock ([this] { return double (played) / kRate; });
		frame ().render ();
	}
	void TearDown () override
	{
		if (editor)
			editor->removed ();
		processor->setActive (false);
		processor->disconnect (peer);
		processor->terminate ();
		controller->terminate ();
	}

	CFrame& frame () { return *editor->getFrame (); }

	/** Plays a two-tone signal, with the window's timer every other block: idle round, render. */
	void play (double seconds, double hz)
	{
		for (double done = 0.0; done < seconds; done += kBlock / kRate)
		{
			for (int32 i = 0; i < kBlock; ++i)
			{
				const double t = double (played + i) / kRate;
				const double value = 0.2 * std::sin (6.283185307179586 * hz * t) + 0.05 * std::sin (6.283185307179586 * 7.3 * hz * t);
				buffers.setInput (0, i, value);
				buffers.setInput (1, i, value);
			}
			processor->process (buffers.data (kBlock));
			played += kBlock;
			if ((played / kBlock) % 2 == 0)
			{
				frame ().onIdle ();
				frame ().render ();
			}
		}
	}

	/** The pixels differing between what partial repaints left and a whole repaint now. */
	int differingPixels ()
	{
		frame ().render ();
		const std::vector<uint32_t> partial = frame ().getPixelBuffer ().data ();
		frame ().invalid ();
		frame ().render ();
		const std::vector<uint32_t>& whole = frame ().getPixelBuffer ().data ();
		int differing = 0;
		for (size_t i = 0; i < whole.size (); ++i)
			differing += partial[i] != whole[i];
		return differing;
	}

	void hostSets (Vst::ParamID id, double normalized) { controller->setParamNormalized (id, normalized); }

	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<PlugProcessor> processor = owned (new PlugProcessor);
	IPtr<PlugController> controller = owned (new PlugController);
	IPtr<kvtest::ForwardingPeer> peer = owned (new kvtest::ForwardingPeer (*controller));
	IPtr<IPlugView> view;
	VST3Editor* editor = nullptr;
	KvAnalyzerDisplay* display = nullptr;
	kvhost::ProcessBuffers buffers {Vst::kSample32, kBlock};
	int64_t played = 0;
};

TEST_F (EditorRepaint, PartialRepaintsEqualAWholeRepaint)
{
	play (0.5, 300.0);
	EXPECT_EQ (differingPixels (), 0) << "analyzer frames";

	hostSets (ParamIds::gain (1), 0.8);
	hostSets (ParamIds::frequency (4), 0.3);
	play (0.3, 2000.0);
	EXPECT_EQ (differingPixels (), 0) << "edits and analyzer frames";

	hostSets (ParamIds::enabled (2), 0.0);
	hostSets (ParamIds::kBypass, 1.0);
	frame ().setScaleFactor (2.0);
	play (0.3, 600.0);
	hostSets (ParamIds::kBypass, 0.0);
	hostSets (ParamIds::q (3), 0.9);
	play (0.2, 5000.0);
	EXPECT_EQ (differingPixels (), 0) << "a zoom change, edits and analyzer frames at 200 %";

	// The input's line alone, a tone moving under it (the choice is the user's setting: it is
	// put back for the tests that follow).
	const AnalyzerChoices choices = display->analyzerChoices ();
	AnalyzerChoices inputOnly = choices;
	inputOnly.sides = AnalyzerSides::input;
	display->setAnalyzerChoices (inputOnly);
	play (0.2, 900.0);
	play (0.2, 3000.0);
	const int differingUnderTheLine = differingPixels ();
	display->setAnalyzerChoices (choices);
	EXPECT_EQ (differingUnderTheLine, 0) << "the input's line";

	// Silence: the held levels fall; frames keep coming as long as the fall shows.
	play (0.5, 0.0);
	EXPECT_EQ (differingPixels (), 0) << "the spectrum falling";
}

TEST_F (EditorRepaint, HostChangeMarksTheKnobItsValueAndTheDisplay)
{
	const Vst::ParamID id = ParamIds::gain (3);
	std::vector<CControl*> controls;
	collect (&frame (), controls);
	std::vector<CRect> shown;
	for (CControl* control : controls)
		if (control->getTag () == static_cast<int32_t> (id) && control->isVisible ())
			shown.push_back (control->getFrameRect ());
	ASSERT_GE (shown.size (), 2u) << "a knob and its value";
	shown.push_back (display->getFrameRect ());

	frame ().render ();
	hostSets (id, 0.9);
	const std::vector<CRect> dirty = frame ().getDirtyRects ();
	for (const CRect& area : shown)
	{
		bool covered = false;
		for (const CRect& marked : dirty)
			covered = covered || (CRect (marked).bound (area) == area);
		EXPECT_TRUE (covered) << area.left << ", " << area.top;
	}
	EXPECT_EQ (differingPixels (), 0);
}

TEST_F (EditorRepaint, HiddenWindowDrawsNothingAndCatchesUpWhenShown)
{
	play (0.2, 300.0);
	frame ().render ();
	const std::vector<uint32_t> before = frame ().getPixelBuffer ().data ();
	frame ().setWindowShown (false);
	hostSets (ParamIds::gain (0), 0.9);
	const size_t analyses = controller->getAnalyzerFeed ()->analyzer ().frames ();
	play (0.3, 3000.0);
	EXPECT_EQ (controller->getAnalyzerFeed ()->analyzer ().frames (), analyses) << "nothing analysed while hidden";
	EXPECT_GT (controller->getLevelWatch ().reading (LevelWatch::input).peakDb, -20.0)
	    << "the meters still drain the ring";
	EXPECT_TRUE (frame ().render ().empty ());
	EXPECT_EQ (frame ().getPixelBuffer ().data (), before) << "not a pixel drawn while hidden";

	frame ().setWindowShown (true);
	EXPECT_FALSE (frame ().render ().empty ()) << "the edit made while hidden";
	play (0.1, 3000.0);
	EXPECT_EQ (differingPixels (), 0);
}

TEST (AnalyzerPacing, LooksAtMostThirtyTimesASecondAndNeverWhileHidden)
{
	struct Tick
	{
		double now;
		bool shown;
		bool looks;
	};
	// A 60 Hz timer with jitter: every other tick looks; hidden ticks never do; after a pause the
	// next tick looks at once; a clock that jumps back starts again.
	const Tick ticks[] = {
	    {0.000, true, true},   {0.0166, true, false}, {0.0332, true, false}, {0.0340, true, true},
	    {0.0500, true, false}, {0.0670, true, true},  {0.0840, false, false}, {0.1000, false, false},
	    {0.1010, true, true},  {0.1180, true, false}, {0.1345, true, true},  {5.0000, true, true},
	    {5.0170, true, false}, {1.0000, true, true},  {1.0160, true, false},
	};
	AnalyzerPacing pacing;
	for (const Tick& tick : ticks)
		EXPECT_EQ (pacing.shouldLook (tick.now, tick.shown), tick.looks) << tick.now;

	// Over a long run of 60 Hz ticks: 30 looks a second.
	AnalyzerPacing steady;
	int looks = 0;
	for (int tick = 0; tick < 600; ++tick)
		looks += steady.shouldLook (tick / 60.0, true);
	EXPECT_NEAR (looks, 300, 1);
}

TEST (AnalyzerPacing, ChangesSmallerThanAPixelDoNotCount)
{
	struct Case
	{
		std::vector<float> shown;
		std::vector<float> next;
		bool changed;
	};
	// The scale runs from -90 to 0 dB at 0.5 dB a pixel.
	const Case cases[] = {
	    {{-30.f, -40.f}, {-30.f, -40.f}, false},
	    {{-30.f, -40.f}, {-30.4f, -39.6f}, false},
	    {{-30.f, -40.f}, {-30.f, -40.5f}, true},
	    {{-30.f, -40.f}, {-29.f, -40.f}, true},
	    {{-120.f, -140.f}, {-100.f, -95.f}, false},  // below the plot both ways
	    {{-120.f, 5.f}, {-89.f, 20.f}, true},        // rises into the plot
	    {{3.f}, {9.f}, false},                        // above it both ways
	};
	for (const Case& c : cases)
		EXPECT_EQ (AnalyzerPacing::changedVisibly (c.shown.data (), c.next.data (), c.shown.size (), 0.5, -90.0, 0.0),
		           c.changed)
		    << c.next.front ();
}

} // namespace
} // namespace kv
