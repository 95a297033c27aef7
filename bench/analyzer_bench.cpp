// The analyzer's costs: process() with an editor reading the spectrum, the meters and the
// loudness (the tap copying both channels of every block's input and output into the ring)
// against the same without an editor, and one frame of the editor at
// 48 kHz (the analysis of a hop of new audio and the redraw of its plot), at 100 % and at
// 200 %. The summary after the table gives the ratio and the frame times.
#include "controller/plugcontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "params/parameters.h"
#include "processor/plugprocessor.h"

#include "figurereporter.h"
#include "forwardingpeer.h"
#include "parameterchanges.h"
#include "processbuffers.h"
#include "testsignal.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
// The ring holds 32768 frames: the reader drains and analyses it every 32 blocks (16384 frames),
// outside the timing, as the editor's timer does on its own thread. Without an editor the same
// analysis work runs at the same place, so that both variants find the caches alike.
constexpr int kBlocksPerDrain = 32;
// One editor frame at 48 kHz, analysis-wise: a hop of new audio (one analysis of both spectra).
constexpr int32 kHopFrames = 1024;

/** A processor with every band at work, connected to its controller, fed with noise. */
struct Session
{
	Session ()
	{
		processor->initialize (host.get ());
		controller->initialize (host.get ());
		processor->connect (peer);
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, kBlock, kRate};
		processor->setupProcessing (setup);
		processor->setActive (true);
		kvhost::ParameterChanges changes;
		for (int band = 0; band < kv::kNumBands; ++band)
		{
			changes.add (kv::ParamIds::gain (band), band % 2 ? 0.3 : 0.7);
			changes.add (kv::ParamIds::frequency (band), 0.2 + 0.12 * band);
		}
		processor->process (buffers.data (kBlock, &changes));
		std::mt19937 random (3);
		std::uniform_real_distribution<double> noise (-0.5, 0.5);
		for (int32 i = 0; i < kBlock; ++i)
		{
			buffers.setInput (0, i, noise (random));
			buffers.setInput (1, i, noise (random));
		}
	}
	~Session ()
	{
		processor->setActive (false);
		processor->disconnect (peer);
		processor->terminate ();
		controller->terminate ();
	}

	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<kv::PlugProcessor> processor = owned (new kv::PlugProcessor);
	IPtr<kv::PlugController> controller = owned (new kv::PlugController);
	IPtr<kvtest::ForwardingPeer> peer = owned (new kvtest::ForwardingPeer (*controller));
	kvhost::ProcessBuffers buffers {Vst::kSample32, kBlock};
};

void processBlocks (benchmark::State& state, bool editorOpen)
{
	Session session;
	const auto& feed = session.controller->getAnalyzerFeed ();
	if (editorOpen)
		feed->addViewer ();
	int blocks = 0;
	kv::SpectrumAnalyzer elsewhere;
	elsewhere.configure (kRate);
	const std::vector<float> silence (kBlocksPerDrain * kBlock);
	for (auto _ : state)
	{
		session.processor->process (session.buffers.data (kBlock));
		if (++blocks == kBlocksPerDrain)
		{
			state.PauseTiming ();
			if (editorOpen)
				feed->update ();
			else
				elsewhere.feed (silence.data (), silence.data (), silence.size ());
			blocks = 0;
			state.ResumeTiming ();
		}
	}
	if (editorOpen)
		feed->removeViewer ();
	state.counters["ns_per_frame"] = benchmark::Counter (double (state.iterations ()) * kBlock,
	                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

kv::KvAnalyzerDisplay* findDisplay (VSTGUI::CView* view)
{
	if (auto* display = dynamic_cast<kv::KvAnalyzerDisplay*> (view))
		return display;
	if (auto* container = dynamic_cast<VSTGUI::CViewContainer*> (view))
		for (uint32_t i = 0; i < container->getNbViews (); ++i)
			if (kv::KvAnalyzerDisplay* display = findDisplay (container->getView (i)))
				return display;
	return nullptr;
}

void editorFrame (benchmark::State& state, double zoom)
{
	VSTGUI::getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
	Session session;
	auto view = owned (session.controller->createView ("editor"));
	auto* editor = dynamic_cast<VSTGUI::VST3Editor*> (view.get ());
	if (!editor || editor->attached (nullptr, VSTGUI::kPlatformTypeHeadless) != kResultOk)
	{
		state.SkipWithError ("the editor does not open");
		return;
	}
	VSTGUI::CFrame& frame = *editor->getFrame ();
	frame.setScaleFactor (zoom);
	frame.render ();
	// Every frame measured is one the analyzer's pacing lets through: its clock moves on by a
	// frame's time per round.
	double paced = 0.0;
	if (kv::KvAnalyzerDisplay* display = findDisplay (&frame))
		display->setPacingClock ([&paced] { return paced; });
	// The built-in test signal (pink noise, then a sweep), so that the spectrum moves from frame
	// to frame as music's does and each frame is drawn.
	kvhost::TestSignal signal (kRate, 3600.0);
	std::vector<double> frames (2 * kBlock);
	for (auto _ : state)
	{
		state.PauseTiming ();
		for (int32 done = 0; done < kHopFrames; done += kBlock)
		{
			signal.read (frames.data (), kBlock);
			for (int32 i = 0; i < kBlock; ++i)
				for (int c = 0; c < 2; ++c)
					session.buffers.setInput (c, i, frames[2 * i + c]);
			session.processor->process (session.buffers.data (kBlock));
		}
		paced += 1.0 / kv::AnalyzerPacing::kMaxFramesPerSecond;
		state.ResumeTiming ();
		// What the window's timer does: read the ring (one analysis), then redraw what changed.
		frame.onIdle ();
		frame.render ();
	}
	editor->removed ();
	state.counters["ms_per_frame"] = benchmark::Counter (double (state.iterations ()),
	                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Prints the ratio of process with and without the tap, and the editor frame's time. */
class SummaryReporter : public kvbench::FigureReporter
{
public:
	SummaryReporter () : FigureReporter ({"ns_per_frame", "ms_per_frame"}, 1.0) {}

	void printSummary () const
	{
		const double* without = find ("process/no_editor");
		const double* with = find ("process/editor_open");
		if (without && with)
			std::printf ("\nprocess, 512-frame blocks, six bands: %.3f ns per frame without an editor, %.3f with the "
			             "analyzer tap running: ratio %.3f (target 1.10 at most)\n",
			             *without * 1e9, *with * 1e9, *with / *without);
		if (const double* frame = find ("editor_frame_48k"))
			std::printf ("editor frame at 48 kHz (one analysis and the display redrawn): %.3f ms (target 3 ms at "
			             "most)\n", *frame * 1e3);
		if (const double* frame = find ("editor_frame_48k/zoom_200"))
			std::printf ("the same at 200 %% (four times the pixels): %.3f ms\n", *frame * 1e3);
	}
};

} // namespace

int main (int argc, char** argv)
{
	benchmark::Initialize (&argc, argv);
	if (benchmark::ReportUnrecognizedArguments (argc, argv))
		return 1;
	benchmark::RegisterBenchmark ("process/no_editor", [] (benchmark::State& state) { processBlocks (state, false); });
	benchmark::RegisterBenchmark ("process/editor_open", [] (benchmark::State& state) { processBlocks (state, true); });
	benchmark::RegisterBenchmark ("editor_frame_48k", [] (benchmark::State& state) { editorFrame (state, 1.0); })
	    ->Unit (benchmark::kMillisecond);
	benchmark::RegisterBenchmark ("editor_frame_48k/zoom_200", [] (benchmark::State& state) { editorFrame (state, 2.0); })
	    ->Unit (benchmark::kMillisecond);
	SummaryReporter reporter;
	benchmark::RunSpecifiedBenchmarks (&reporter);
	reporter.printSummary ();
	benchmark::Shutdown ();
	return 0;
}
