// Renders the plug-in's editor headless into a PNG file as a new instance shows it: every
// parameter at its default, the controller connected to its processor, which plays two seconds
// of the built-in test signal (its pink noise) for the analyzer. At 100 % the whole editor; at
// another zoom the area asked for (in the editor's units), to show the drawing's detail. With
// "match", the Match panel open after it learned the noise as the source and the noise through
// demo settings as the reference, and matched them. With --preset NAME the factory preset is
// loaded from the menu first and Level moved a step, so that the header shows a modified preset
// and something to undo. With --choices the analyzer's choices menu is open. The editor's
// settings are the defaults, never the user's.
#include "controller/plugcontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/kvmatchpanel.h"
#include "engine/eqengine.h"
#include "params/parameters.h"
#include "presets/factorypresets.h"
#include "processor/plugprocessor.h"

#include "forwardingpeer.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "processbuffers.h"
#include "testsignal.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr double kSecondsPlayed = 2.0;

/** Plays seconds of the test signal through the processor (first through the tone's bands, when
    given), running the editor frame's idle round as a window's timer does. */
void play (kv::PlugProcessor& processor, VSTGUI::CFrame& frame, kvhost::TestSignal& signal, double seconds,
           kv::EqEngine* tone = nullptr)
{
	kvhost::ProcessBuffers buffers (Vst::kSample32, kBlock);
	std::vector<double> frames (2 * kBlock);
	std::vector<double> channel (kBlock);
	for (double played = 0.0; played < seconds; played += kBlock / kRate)
	{
		signal.read (frames.data (), kBlock);
		for (int c = 0; c < 2; ++c)
		{
			for (int32 i = 0; i < kBlock; ++i)
				channel[i] = frames[2 * i + c];
			for (int band = 0; tone && band < kv::kNumBands; ++band)
				if (tone->isSlotActive (c * kv::kNumBands + band))
					tone->runBandSlot (c * kv::kNumBands + band, kBlock, channel.data ());
			for (int32 i = 0; i < kBlock; ++i)
				buffers.setInput (c, i, channel[i]);
		}
		processor.process (buffers.data (kBlock));
		frame.onIdle ();
	}
}

/** Settings that make the demo reference: warmer, a dip in the upper mids, more air. */
kv::PlugParams demoTone ()
{
	kv::PlugParams tone;
	for (kv::BandParams& band : tone.bands)
		band.enabled = false;
	tone.bands[0] = {0.5 + 5.0 / 32.0, 0.35, tone.bands[0].q, true};
	tone.bands[3] = {0.5 - 4.0 / 32.0, 0.55, tone.bands[3].q, true};
	tone.bands[5] = {0.5 + 4.0 / 32.0, 0.6, tone.bands[5].q, true};
	return tone;
}

void click (VSTGUI::CFrame& frame, kv::KvMatchPanel& panel, kv::KvMatchPanel::Part part)
{
	VSTGUI::CPoint where = panel.translateToFrame (panel.partRect (part).getCenter ());
	frame.onMouseDown (where, VSTGUI::CButtonState (VSTGUI::kLButton));
	frame.onMouseUp (where, VSTGUI::CButtonState (VSTGUI::kLButton));
}

template <typename View>
View* findView (VSTGUI::CView* view)
{
	if (auto* found = dynamic_cast<View*> (view))
		return found;
	if (auto* container = dynamic_cast<VSTGUI::CViewContainer*> (view))
		for (uint32_t i = 0; i < container->getNbViews (); ++i)
			if (View* found = findView<View> (container->getView (i)))
				return found;
	return nullptr;
}

/** Opens the Match panel, learns the source and the reference, and applies the fit. */
bool learnAndMatch (kv::PlugProcessor& processor, kv::PlugController& controller, VSTGUI::CFrame& frame)
{
	kv::KvMatchPanel* panel = findView<kv::KvMatchPanel> (&frame);
	if (!panel)
		return false;
	kvhost::TestSignal signal (kRate, 3.0 * 2.5 * kSecondsPlayed);
	kv::EqEngine tone;
	tone.updateCoefficients (demoTone (), kRate);
	click (frame, *panel, kv::KvMatchPanel::Part::toggle);
	click (frame, *panel, kv::KvMatchPanel::Part::learnSource);
	play (processor, frame, signal, kSecondsPlayed);
	click (frame, *panel, kv::KvMatchPanel::Part::learnReference);
	play (processor, frame, signal, kSecondsPlayed, &tone);
	click (frame, *panel, kv::KvMatchPanel::Part::match);
	while (controller.getToneMatch ().isFitting ())
	{
		std::this_thread::sleep_for (std::chrono::milliseconds (10));
		frame.onIdle ();
	}
	frame.onIdle ();
	// The analyzer shows the matched source playing through the fit.
	play (processor, frame, signal, 0.5);
	const kv::MatchResult* fit = controller.getToneMatch ().lastFit ();
	return fit && fit->error.empty ();
}

/** Writes the frame's pixels under an area given in units. */
bool writeArea (VSTGUI::CFrame& frame, const VSTGUI::CRect& area, const char* path)
{
	frame.render ();
	const VSTGUI::PixelBuffer& pixels = frame.getPixelBuffer ();
	const double zoom = frame.getScaleFactor ();
	const int left = std::clamp (int (area.left * zoom), 0, pixels.getWidth ());
	const int top = std::clamp (int (area.top * zoom), 0, pixels.getHeight ());
	const int right = std::clamp (int (area.right * zoom), left, pixels.getWidth ());
	const int bottom = std::clamp (int (area.bottom * zoom), top, pixels.getHeight ());
	VSTGUI::PixelBuffer cut (right - left, bottom - top);
	for (int y = top; y < bottom; ++y)
		std::copy (pixels.row (y) + left, pixels.row (y) + right, cut.row (y - top));
	return cut.writePNG (path);
}

} // namespace

/** Loads the factory preset as its menu entry does, then edits Level by one step. */
bool loadAndTouch (kv::PlugController& controller, VSTGUI::VST3Editor& editor, const std::string& name)
{
	for (size_t i = 0; i < kv::factoryPresetCount (); ++i)
		if (name == kv::factoryPresets ()[i].name && controller.loadPreset ({name, {}, static_cast<int> (i)}))
		{
			const Vst::ParamID level = kv::ParamIds::kLevel;
			editor.performParameterEdit (level, controller.getParamNormalized (level) - 1.0 / 96.0);
			return true;
		}
	return false;
}

int main (int argc, char** argv)
{
	const bool choices = argc >= 4 && std::string (argv[argc - 1]) == "--choices";
	if (choices)
		--argc;
	std::string preset;
	if (argc >= 5 && std::string (argv[argc - 2]) == "--preset")
	{
		preset = argv[argc - 1];
		argc -= 2;
	}
	double zoom = 1.0;
	VSTGUI::CRect area;
	const bool match = argc == 4 && std::strcmp (argv[3], "match") == 0;
	if (argc == 8)
	{
		zoom = std::atof (argv[3]);
		area = VSTGUI::CRect (VSTGUI::CPoint (std::atof (argv[4]), std::atof (argv[5])),
		                      VSTGUI::CPoint (std::atof (argv[6]), std::atof (argv[7])));
	}
	if ((argc != 3 && argc != 8 && !match) || !(zoom >= 1.0 && zoom <= 4.0))
	{
		std::fprintf (stderr, "usage: %s RESOURCE_FOLDER OUTPUT.png [ZOOM LEFT TOP WIDTH HEIGHT | match] [--preset NAME] [--choices]\n", argv[0]);
		return 2;
	}
	VSTGUI::getPlatformFactory ().setResourceBasePath (argv[1]);
#if !defined(_WIN32)
	const std::filesystem::path configHome = std::filesystem::temp_directory_path () / "kv-render-editor-config";
	std::filesystem::remove_all (configHome);
	setenv ("XDG_CONFIG_HOME", configHome.c_str (), 1);
#endif

	Vst::HostApplication host;
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (&host);
	// As a host does: the controller takes the fresh processor's state.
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
	if (!preset.empty () && !loadAndTouch (*controller, *editor, preset))
	{
		std::fprintf (stderr, "no factory preset is called %s\n", preset.c_str ());
		return 1;
	}
	VSTGUI::CFrame& frame = *editor->getFrame ();
	frame.setScaleFactor (zoom);
	bool played = true;
	if (match)
		played = learnAndMatch (*processor, *controller, frame);
	else
	{
		kvhost::TestSignal signal (kRate, 3.0 * kSecondsPlayed);
		play (*processor, frame, signal, kSecondsPlayed);
	}
	kv::KvAnalyzerDisplay* display = findView<kv::KvAnalyzerDisplay> (&frame);
	if (choices && !(display && display->openChoicesMenu ()))
	{
		std::fprintf (stderr, "the analyzer's choices menu does not open\n");
		return 1;
	}
	const bool written = area.isEmpty () ? frame.renderToPNG (argv[2]) : writeArea (frame, area, argv[2]);
	editor->removed ();
	processor->setActive (false);
	controller->disconnect (processorPeer);
	processor->disconnect (peer);
	processor->terminate ();
	controller->terminate ();
	if (!played)
	{
		std::fprintf (stderr, "the Match panel did not match\n");
		return 1;
	}
	if (!written)
	{
		std::fprintf (stderr, "cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
