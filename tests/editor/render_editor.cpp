// Renders the plug-in's editor headless at its default size into a PNG file, with the
// controller showing a fresh processor's state.
#include "controller/plugcontroller.h"
#include "processor/plugprocessor.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdio>

using namespace Steinberg;

int main (int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf (stderr, "usage: %s RESOURCE_FOLDER OUTPUT.png\n", argv[0]);
		return 2;
	}
	VSTGUI::getPlatformFactory ().setResourceBasePath (argv[1]);

	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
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
	controller->initialize (nullptr);
	controller->setComponentState (state);

	auto view = owned (controller->createView ("editor"));
	auto* editor = dynamic_cast<VSTGUI::VST3Editor*> (view.get ());
	if (!editor || editor->attached (nullptr, VSTGUI::kPlatformTypeHeadless) != kResultOk)
	{
		std::fprintf (stderr, "the editor cannot open: is %s the resource folder?\n", argv[1]);
		return 1;
	}
	const bool written = editor->getFrame ()->renderToPNG (argv[2]);
	editor->removed ();
	controller->terminate ();
	if (!written)
	{
		std::fprintf (stderr, "cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
