// Redrawing an 800x400 editor-like frame: everything, one changed knob, and nothing at all.
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/vstguiinit.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace VSTGUI;

// Six band panels with a title, a switch, three knobs and their value displays, and an output
// strip: about the views the plug-in's editor shows.
CFrame* makeEditorFrame ()
{
	// The font directory must be set before the labels' fonts are used.
	getPlatformFactory ().setResourceBasePath (KV_BENCH_FONT_DIR);
	auto* frame = new CFrame ({0, 0, 800, 400});
	auto* root = new CViewContainer ({0, 0, 800, 400});
	root->setBackgroundColor ({27, 30, 35, 255});
	frame->addView (root);
	for (int band = 0; band < 7; ++band)
	{
		// Panels sit 112 pixels apart and are 106 wide (band 1 spans x 122 to 228), leaving a 6
		// pixel gap between them.
		auto* panel = new CViewContainer ({10. + band * 112, 40, 116. + band * 112, 380});
		panel->setBackgroundColor ({38, 42, 49, 255});
		root->addView (panel);
		auto* title = new CTextLabel ({8, 8, 60, 30}, "MF" + std::to_string (band));
		title->setTransparency (true);
		title->setFont (CFontDesc ("DejaVu Sans", 15., kBoldFace));
		panel->addView (title);
		panel->addView (new COnOffButton ({62, 10, 96, 28}));
		for (int row = 0; row < 3; ++row)
		{
			// Rows are 96 pixels apart, each value display sitting just under its knob (row 0:
			// knob y 40 to 96, display y 98 to 116).
			auto* knob = new CKnob ({25, 40. + row * 96, 81, 96. + row * 96});
			knob->setValueNormalized (0.2f + 0.3f * row);
			panel->addView (knob);
			auto* display = new CParamDisplay ({13, 98. + row * 96, 93, 116. + row * 96});
			display->setRoundRectRadius (4.);
			display->setValue (0.5f);
			panel->addView (display);
		}
	}
	// Opening and rendering once keeps the first draw out of every timed loop.
	frame->open ();
	frame->render ();
	return frame;
}

void BM_FullRedraw (benchmark::State& state)
{
	CFrame* frame = makeEditorFrame ();
	for (auto _ : state)
	{
		frame->invalid ();
		benchmark::DoNotOptimize (frame->render ());
	}
	// Releases the frame that was made with new.
	frame->forget ();
}
BENCHMARK (BM_FullRedraw)->Unit (benchmark::kMillisecond);

void BM_OneKnobChanged (benchmark::State& state)
{
	CFrame* frame = makeEditorFrame ();
	// Child 3 of the root container is the fourth band panel; inside it, index 2 is the first
	// knob, after the title and the switch.
	auto* panel = dynamic_cast<CViewContainer*> (dynamic_cast<CViewContainer*> (frame->getView (0))->getView (3));
	auto* knob = dynamic_cast<CKnob*> (panel->getView (2));
	float value = 0.f;
	for (auto _ : state)
	{
		// Steps by 0.01 and wraps to 0 once past 0.9, so every iteration gives the knob a new
		// value and only it needs redrawing.
		value = value > 0.9f ? 0.f : value + 0.01f;
		knob->setValueNormalized (value);
		benchmark::DoNotOptimize (frame->render ());
	}
	frame->forget ();
}
BENCHMARK (BM_OneKnobChanged)->Unit (benchmark::kMicrosecond);

void BM_IdleFrame (benchmark::State& state)
{
	CFrame* frame = makeEditorFrame ();
	for (auto _ : state)
		benchmark::DoNotOptimize (frame->render ());
	frame->forget ();
}
// No unit is set, so times are reported in the default nanoseconds.
BENCHMARK (BM_IdleFrame);

} // namespace
