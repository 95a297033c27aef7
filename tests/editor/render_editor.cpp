// Renders the plug-in's editor headless at its default size into a PNG file, with the
// controller showing a processor with a few bands set, connected to it and playing two seconds
// of the built-in test signal (its pink noise) for the analyzer.
#include "controller/plugcontroller.h"
#include "processor/plugprocessor.h"

#include "forwardingpeer.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "processbuffers.h"
#include "testsignal.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdio>
#include <vector>

using namespace Steinberg;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr double kSecondsPlayed = 2.0;

/** Plays the start of the test signal through the processor, running the editor frame's idle
    round as a window's timer does. */
void play (kv::PlugProcessor& processor, VSTGUI::CFrame& frame)
{
	kvhost::TestSignal signal (kRate, 3.0 * kSecondsPlayed);
	kvhost::ProcessBuffers buffers (Vst::kSample32, kBlock);
	std::vector<double> frames (2 * kBlock);
	for (double played = 0.0; played < kSecondsPlayed; played += kBlock / kRate)
	{
		signal.read (frames.data (), kBlock);
		for (int32 i = 0; i < kBlock; ++i)
		{
			buffers.setInput (0, i, frames[2 * i]);
			buffers.setInput (1, i, frames[2 * i + 1]);
		}
		processor.process (buffers.data (kBlock));
		frame.onIdle ();
	}
}

} // namespace

int main (int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf (stderr, "usage: %s RESOURCE_FOLDER OUTPUT.png\n", argv[0]);
		return 2;
	}
	VSTGUI::getPlatformFactory ().setResourceBasePath (argv[1]);

	Vst::HostApplication host;
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (&host);
	processor->params.bands[0].gain = 0.625;  // a few bands at work, as a musician sets them
	processor->params.bands[1].gain = 0.6875;
	processor->params.bands[1].frequency = 0.35;
	processor->params.bands[2].gain = 0.42;
	processor->params.bands[2].frequency = 0.12;
	processor->params.bands[3].gain = 0.3;
	processor->params.bands[3].q = 0.8;
	processor->params.bands[4].gain = 0.66;
	processor->params.bands[4].frequency = 0.8;
	processor->params.bands[4].q = 0.2;
	processor->params.bands[5].gain = 0.6;
	processor->params.bands[5].enabled = false;
	auto state = owned (new MemoryStream);
	processor->getState (state);
	state->seek (0, IBStream::kIBSeekSet, nullptr);

	auto controller = owned (new kv::PlugController);
	controller->initialize (&host);
	controller->setComponentState (state);
	// Connected both ways, as a host connects them: the listen buttons are live.
	auto peer = owned (new kvtest::ForwardingPeer (*controller));
	auto processorPeer = owned (new kvtest::ForwardingPeer (*processor));
	processor->connect (peer);
	controller->connect (processorPeer);
	Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, kBlock, kRate};
	processor->setupProcessing (setup);
	processor->setActive (true);

	auto view = owned (controller->createView ("editor"));
	auto* editor = dynamic_cast<VSTGUI::VST3Editor*> (view.get ());
	if (!editor || editor->attached (nullptr, VSTGUI::kPlatformTypeHeadless) != kResultOk)
	{
		std::fprintf (stderr, "the editor cannot open: is %s the resource folder?\n", argv[1]);
		return 1;
	}
	play (*processor, *editor->getFrame ());
	const bool written = editor->getFrame ()->renderToPNG (argv[2]);
	editor->removed ();
	processor->setActive (false);
	controller->disconnect (processorPeer);
	processor->disconnect (peer);
	processor->terminate ();
	controller->terminate ();
	if (!written)
	{
		std::fprintf (stderr, "cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
