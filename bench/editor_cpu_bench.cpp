// What an open editor costs: the real editor, headless, with the built-in test signal playing
// through the processor in real time on a thread of its own (as a host's audio thread does), the
// analyzer on, and the editor's thread running the window's redraw timer (the frame's idle round,
// then a render of what changed) sixty times a second. Measured is the CPU time of the editor's
// thread per second of wall time, as a share of one core: at 100 % and 200 % with audio, and idle
// (no audio). Each against the whole frame redrawn on every tick, in the same run. Not a test:
// the figures depend on the machine and on what else runs on it.
#include "controller/plugcontroller.h"
#include "processor/plugprocessor.h"

#include "forwardingpeer.h"
#include "processbuffers.h"
#include "testsignal.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr auto kTick = std::chrono::microseconds (16667);  // the windows' redraw timers: about 60 a second
constexpr double kWarmUpSeconds = 1.0;

double threadCpuSeconds ()
{
	timespec now {};
	clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
	return double (now.tv_sec) + double (now.tv_nsec) * 1e-9;
}

/** Plays the test signal through the processor at the real-time rate until stopped. */
class AudioThread
{
public:
	explicit AudioThread (kv::PlugProcessor& processor) : processor (processor), thread ([this] { run (); }) {}
	~AudioThread ()
	{
		stop = true;
		thread.join ();
	}

private:
	void run ()
	{
		kvhost::TestSignal signal (kRate, 3600.0);
		kvhost::ProcessBuffers buffers (Vst::kSample32, kBlock);
		std::vector<double> frames (2 * kBlock);
		auto due = Clock::now ();
		const auto blockTime = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (kBlock / kRate));
		while (!stop)
		{
			signal.read (frames.data (), kBlock);
			for (int32 i = 0; i < kBlock; ++i)
				for (int c = 0; c < 2; ++c)
					buffers.setInput (c, i, frames[2 * i + c]);
			processor.process (buffers.data (kBlock));
			due += blockTime;
			std::this_thread::sleep_until (due);
		}
	}

	kv::PlugProcessor& processor;
	std::atomic<bool> stop {false};
	std::thread thread;
};

/** A processor connected to its controller both ways, as a host sets them up, and the editor. */
struct Session
{
	Session ()
	{
		processor->initialize (&host);
		auto state = owned (new MemoryStream);
		processor->getState (state);
		state->seek (0, IBStream::kIBSeekSet, nullptr);
		controller->initialize (&host);
		controller->setComponentState (state);
		processor->connect (peer);
		controller->connect (processorPeer);
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, kBlock, kRate};
		processor->setupProcessing (setup);
		processor->setActive (true);
		view = owned (controller->createView ("editor"));
		editor = dynamic_cast<VSTGUI::VST3Editor*> (view.get ());
		if (editor && editor->attached (nullptr, VSTGUI::kPlatformTypeHeadless) != kResultOk)
			editor = nullptr;
	}
	~Session ()
	{
		if (editor)
			editor->removed ();
		processor->setActive (false);
		controller->disconnect (processorPeer);
		processor->disconnect (peer);
		processor->terminate ();
		controller->terminate ();
	}

	Vst::HostApplication host;
	IPtr<kv::PlugProcessor> processor = owned (new kv::PlugProcessor);
	IPtr<kv::PlugController> controller = owned (new kv::PlugController);
	IPtr<kvtest::ForwardingPeer> peer = owned (new kvtest::ForwardingPeer (*controller));
	IPtr<kvtest::ForwardingPeer> processorPeer = owned (new kvtest::ForwardingPeer (*processor));
	IPtr<IPlugView> view;
	VSTGUI::VST3Editor* editor = nullptr;
};

/** The editor's thread for seconds: share of one core it used (negative: the editor did not open). */
double editorLoad (double zoom, bool audio, bool wholeFrame, double seconds)
{
	Session session;
	if (!session.editor)
		return -1.0;
	VSTGUI::CFrame& frame = *session.editor->getFrame ();
	frame.setScaleFactor (zoom);
	frame.setRedrawWholeEveryTick (wholeFrame);
	frame.render ();
	std::unique_ptr<AudioThread> player;
	if (audio)
		player = std::make_unique<AudioThread> (*session.processor);
	auto tick = [&frame] {
		frame.onIdle ();
		frame.render ();
	};
	auto due = Clock::now ();
	const auto warmEnd = due + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (kWarmUpSeconds));
	while (Clock::now () < warmEnd)
	{
		tick ();
		due += kTick;
		std::this_thread::sleep_until (due);
	}
	const auto start = Clock::now ();
	const double cpuStart = threadCpuSeconds ();
	const auto end = start + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
	while (Clock::now () < end)
	{
		tick ();
		due += kTick;
		std::this_thread::sleep_until (due);
	}
	const double cpu = threadCpuSeconds () - cpuStart;
	const double wall = std::chrono::duration<double> (Clock::now () - start).count ();
	return cpu / wall;
}

} // namespace

int main (int argc, char** argv)
{
	const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
	// For a profiler: one case, this editor only.
	const int only = argc > 2 ? std::atoi (argv[2]) : 0;
	if (!(seconds > 0.0) || only < 0 || only > 3)
	{
		std::fprintf (stderr, "usage: %s [SECONDS per case, default 10 [CASE 1-3: that case alone, no comparison]]\n",
		              argv[0]);
		return 2;
	}
	VSTGUI::getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
	struct Case
	{
		const char* name;
		double zoom;
		bool audio;
		double goal;
	};
	const Case cases[] = {{"100 %, analyzer running", 1.0, true, 0.04},
	                      {"200 %, analyzer running", 2.0, true, 0.08},
	                      {"idle (no audio), 100 %", 1.0, false, 0.005}};
	std::printf ("The open editor's thread, %g s per case (after %g s to settle), as a share of one core:\n\n", seconds,
	             kWarmUpSeconds);
	// This editor's cases first, then the whole frame's: a virtual machine that has just spent a
	// full core for seconds runs slower for a while, which would weigh on the case after it.
	constexpr size_t kCases = std::size (cases);
	double frugal[kCases] {};
	double whole[kCases] {};
	for (bool wholeFrame : {false, true})
		for (size_t i = 0; i < kCases; ++i)
		{
			if ((only && i != size_t (only - 1)) || (only && wholeFrame))
				continue;
			const double load = editorLoad (cases[i].zoom, cases[i].audio, wholeFrame, seconds);
			if (load < 0.0)
			{
				std::fprintf (stderr, "the editor does not open\n");
				return 1;
			}
			(wholeFrame ? whole : frugal)[i] = load;
			if (only)
				whole[i] = load;
		}
	std::printf ("| case | this editor | whole frame every tick | ratio | goal |\n|---|---|---|---|---|\n");
	for (size_t i = 0; i < kCases; ++i)
		if (!only || i == size_t (only - 1))
			std::printf ("| %s | %.2f %% | %.2f %% | %.3f | at most %g %% |\n", cases[i].name, frugal[i] * 100.0,
			             whole[i] * 100.0, frugal[i] / whole[i], cases[i].goal * 100.0);
	return 0;
}
