#include "referenceeditor.h"

#include "editor/kvresponsedisplay.h"
#include "parametersettings.h"
#include "processor/plugprocessor.h"

#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/vstguiinit.h"

#include "public.sdk/source/common/memorystream.h"

#include <functional>

namespace kvtest {

using namespace Steinberg;
using namespace VSTGUI;

ReferenceEditor::ReferenceEditor (const char* resourceFolder)
{
	getPlatformFactory ().setResourceBasePath (resourceFolder);
	// As a host does: the controller follows a fresh processor's state.
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	auto state = owned (new MemoryStream);
	processor->getState (state);
	state->seek (0, IBStream::kIBSeekSet, nullptr);
	processor->terminate ();
	controller = owned (new kv::PlugController);
	controller->initialize (nullptr);
	controller->setComponentState (state);
	view = owned (controller->createView ("editor"));
	auto* candidate = dynamic_cast<VST3Editor*> (view.get ());
	if (candidate && candidate->attached (nullptr, kPlatformTypeHeadless) == kResultTrue)
		editor = candidate;
}

ReferenceEditor::~ReferenceEditor ()
{
	if (editor)
		editor->removed ();
	view = nullptr;
	controller->terminate ();
}

CPoint ReferenceEditor::knobCentre (Vst::ParamID id) const
{
	CPoint centre (-1., -1.);
	std::function<void (const CViewContainer&)> search = [&] (const CViewContainer& container) {
		for (uint32_t i = 0; i < container.getNbViews (); ++i)
		{
			CView* child = container.getView (i);
			if (auto* knob = dynamic_cast<CKnob*> (child); knob && knob->getTag () == static_cast<int32_t> (id))
				centre = knob->translateToFrame (knob->getViewSize ().getCenter ());
			else if (auto* inner = dynamic_cast<CViewContainer*> (child))
				search (*inner);
		}
	};
	search (frame ());
	return centre;
}

bool ReferenceEditor::set (const std::string& assignment)
{
	kvhost::ParameterSetting setting;
	std::string error;
	if (!kvhost::parseParameterSetting (controller, assignment, setting, error))
		return false;
	controller->setParamNormalized (setting.id, setting.normalized);
	return true;
}

CPoint ReferenceEditor::handleCentre (int band) const
{
	CPoint centre (-1., -1.);
	std::function<void (const CViewContainer&)> search = [&] (const CViewContainer& container) {
		for (uint32_t i = 0; i < container.getNbViews (); ++i)
		{
			CView* child = container.getView (i);
			if (auto* display = dynamic_cast<kv::KvResponseDisplay*> (child))
				centre = display->translateToFrame (display->handleCentre (band));
			else if (auto* inner = dynamic_cast<CViewContainer*> (child))
				search (*inner);
		}
	};
	search (frame ());
	return centre;
}

const PixelBuffer& ReferenceEditor::render ()
{
	frame ().render ();
	return frame ().getPixelBuffer ();
}

} // namespace kvtest
