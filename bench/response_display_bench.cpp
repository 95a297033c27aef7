// The response display in the plug-in's editor (headless): computing the curves for its width
// when every band changed and when one band changed (a drag), a refresh and a redraw tick when
// nothing changed, and one full draw of the display.
#include "controller/plugcontroller.h"
#include "editor/kvresponsedisplay.h"
#include "params/parameters.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace Steinberg;
using namespace VSTGUI;

/** The editor open headless with every band playing, and its response display. */
class OpenEditor
{
public:
	// Sets the resource path before the view is created, then puts every band on with alternating
	// gains (even bands 0.35, odd bands 0.7) and frequencies rising by 0.15 a band (band 0 at
	// 0.15, band 1 at 0.3), so the display opens with every curve showing.
	OpenEditor ()
	{
		getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		controller->initialize (nullptr);
		for (int band = 0; band < kv::kNumBands; ++band)
		{
			controller->setParamNormalized (kv::ParamIds::enabled (band), 1.0);
			controller->setParamNormalized (kv::ParamIds::gain (band), band % 2 ? 0.7 : 0.35);
			controller->setParamNormalized (kv::ParamIds::frequency (band), 0.15 * (band + 1));
		}
		view = owned (controller->createView ("editor"));
		editor = dynamic_cast<VST3Editor*> (view.get ());
		// The headless platform type gives the editor a frame without a window; the display is
		// then looked up and one frame rendered, so every benchmark starts from a drawn editor.
		editor->attached (nullptr, kPlatformTypeHeadless);
		find (editor->getFrame ());
		editor->getFrame ()->render ();
	}
	~OpenEditor ()
	{
		// The editor is removed before the controller terminates, the reverse of how they were set
		// up.
		editor->removed ();
		controller->terminate ();
	}

	CFrame& frame () { return *editor->getFrame (); }

	IPtr<kv::PlugController> controller = owned (new kv::PlugController);
	IPtr<IPlugView> view;
	VST3Editor* editor = nullptr;
	kv::KvResponseDisplay* display = nullptr;

private:
	// Walks the view tree depth first; if more than one response display is found, the last one
	// visited is kept.
	void find (CView* view)
	{
		if (auto* found = dynamic_cast<kv::KvResponseDisplay*> (view))
			display = found;
		if (auto* container = dynamic_cast<CViewContainer*> (view))
			for (uint32_t i = 0; i < container->getNbViews (); ++i)
				find (container->getView (i));
	}
};

void BM_CurvesAllBandsChanged (benchmark::State& state)
{
	OpenEditor open;
	// Flipping between two gain sets means every iteration changes every band (band 0 goes 0.8,
	// 0.3, 0.8 …); setting them is left out of the timing.
	bool up = false;
	for (auto _ : state)
	{
		state.PauseTiming ();
		up = !up;
		for (int band = 0; band < kv::kNumBands; ++band)
			open.controller->setParamNormalized (kv::ParamIds::gain (band), up ? 0.8 - 0.05 * band : 0.3 + 0.05 * band);
		state.ResumeTiming ();
		benchmark::DoNotOptimize (open.display->refreshCurves ());
	}
	// Records how many columns the last refresh computed, the width the curves are computed for.
	state.counters["columns"] = static_cast<double> (open.display->getShownCurve ().size ());
}
BENCHMARK (BM_CurvesAllBandsChanged)->Unit (benchmark::kMicrosecond);

void BM_CurvesOneBandDragged (benchmark::State& state)
{
	OpenEditor open;
	double frequency = 0.3;
	for (auto _ : state)
	{
		state.PauseTiming ();
		// Sweeps band 2's frequency up from 0.3 in steps of 0.001 and wraps back to 0.3 once it
		// passes 0.7, so each iteration is one small drag step.
		frequency = frequency > 0.7 ? 0.3 : frequency + 0.001;
		open.controller->setParamNormalized (kv::ParamIds::frequency (2), frequency);
		state.ResumeTiming ();
		benchmark::DoNotOptimize (open.display->refreshCurves ());
	}
}
BENCHMARK (BM_CurvesOneBandDragged)->Unit (benchmark::kMicrosecond);

void BM_CurvesNothingChanged (benchmark::State& state)
{
	OpenEditor open;
	// One untimed refresh first, so the timed calls find nothing changed.
	open.display->refreshCurves ();
	for (auto _ : state)
		benchmark::DoNotOptimize (open.display->refreshCurves ());
}
BENCHMARK (BM_CurvesNothingChanged)->Unit (benchmark::kNanosecond);

void BM_DrawDisplay (benchmark::State& state)
{
	OpenEditor open;
	open.display->refreshCurves ();
	for (auto _ : state)
	{
		// Marking the display invalid makes each render draw it again; without this, render would
		// find nothing to draw.
		open.display->invalid ();
		benchmark::DoNotOptimize (open.frame ().render ());
	}
}
BENCHMARK (BM_DrawDisplay)->Unit (benchmark::kMillisecond);

void BM_RedrawTickNothingChanged (benchmark::State& state)
{
	OpenEditor open;
	// Nothing is marked invalid, so this measures only the cost of a render that finds nothing to
	// draw.
	for (auto _ : state)
		benchmark::DoNotOptimize (open.frame ().render ());
}
BENCHMARK (BM_RedrawTickNothingChanged)->Unit (benchmark::kNanosecond);

} // namespace
