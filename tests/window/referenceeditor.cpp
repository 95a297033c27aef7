/*
 * Builds the plug-in's editor headless in the test process, so that tests can learn what a real
 * window should show and where its controls are. The constructor starts a processor, loads its
 * state into a controller, optionally connects the two and announces an empty analyzer ring, and
 * attaches the controller's editor view on the headless platform. The lookups search the frame's
 * view tree depth first and convert positions to frame coordinates, returning -1, -1 or an empty
 * rectangle when nothing matches. render redraws and returns the frame's pixels.
 */
#include "referenceeditor.h"

#include "analyzer/ringregistry.h"
#include "editor/kvlistenbutton.h"
#include "editor/zoomsettings.h"
#include "params/peermessages.h"
#include "parametersettings.h"
#include "processor/plugprocessor.h"

#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/vstguiinit.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <functional>

namespace kvtest {

using namespace Steinberg;
using namespace VSTGUI;

namespace {

/** The zoom control: the segment button with one segment per zoom factor (the header's other
    segment button is A | B). */
bool isZoomSelector (const CView* view)
{
	// Matches by segment count alone, the only thing that tells the zoom selector from the
	// header's A | B button.
	const auto* segments = dynamic_cast<const CSegmentButton*> (view);
	return segments && segments->getSegmentNames ().size () == kv::kZoomFactors.size ();
}

} // namespace

ReferenceEditor::ReferenceEditor (const char* resourceFolder, bool connected)
{
	// Set before createView, since the editor description is read from this folder.
	getPlatformFactory ().setResourceBasePath (resourceFolder);
	// As a host does: the controller follows a fresh processor's state.
	processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	auto state = owned (new MemoryStream);
	processor->getState (state);
	// Rewinds the stream that getState just filled; without this, setComponentState would read
	// from its end.
	state->seek (0, IBStream::kIBSeekSet, nullptr);
	controller = owned (new kv::PlugController);
	controller->initialize (nullptr);
	controller->setComponentState (state);
	if (connected)
	{
		// A processor to send listen requests to, as in a host that connects the two.
		controller->connect (processor);
		// The announcement a connected processor sends, for a ring that stays silent.
		ring = std::make_shared<kv::AnalysisRing> ();
		auto message = owned (new Vst::HostMessage);
		message->setMessageID (kv::kAnalyzerMessage);
		// The ring's registry token and this process's id go in the message, as a connected
		// processor's announcement carries them.
		message->getAttributes ()->setInt (kv::kAnalyzerTokenAttribute, static_cast<int64> (kv::RingRegistry::publish (ring)));
		message->getAttributes ()->setInt (kv::kAnalyzerProcessAttribute, static_cast<int64> (kv::RingRegistry::processId ()));
		controller->notify (message);
	}
	view = owned (controller->createView ("editor"));
	auto* candidate = dynamic_cast<VST3Editor*> (view.get ());
	// editor stays null unless attaching succeeds, which is what isOpen reports.
	if (candidate && candidate->attached (nullptr, kPlatformTypeHeadless) == kResultTrue)
		editor = candidate;
}

ReferenceEditor::~ReferenceEditor ()
{
	// Only an attached editor is detached, and the view is released before the controller and
	// processor are terminated.
	if (editor)
		editor->removed ();
	view = nullptr;
	controller->disconnect (processor);
	controller->terminate ();
	processor->terminate ();
}

CPoint ReferenceEditor::knobCentre (Vst::ParamID id) const
{
	return centreOf<CKnob> (id);
}

CPoint ReferenceEditor::listenButtonCentre (int band) const
{
	CPoint centre (-1., -1.);
	// Recursive through containers, so buttons at any depth are found; a later match overwrites an
	// earlier one, and (-1, -1) remains when none matches.
	std::function<void (const CViewContainer&)> search = [&] (const CViewContainer& container) {
		for (uint32_t i = 0; i < container.getNbViews (); ++i)
		{
			CView* child = container.getView (i);
			if (auto* button = dynamic_cast<kv::KvListenButton*> (child); button && button->getBand () == band)
				centre = button->translateToFrame (button->getViewSize ().getCenter ());
			else if (auto* inner = dynamic_cast<CViewContainer*> (child))
				search (*inner);
		}
	};
	search (frame ());
	return centre;
}

CPoint ReferenceEditor::valueBoxCentre (Vst::ParamID id) const
{
	return centreOf<CTextEdit> (id);
}

CRect ReferenceEditor::zoomSelectorArea () const
{
	CRect area;
	std::function<void (const CViewContainer&)> search = [&] (const CViewContainer& container) {
		for (uint32_t i = 0; i < container.getNbViews (); ++i)
		{
			CView* child = container.getView (i);
			// Only a visible selector counts; an empty rectangle means the editor shows none.
			if (isZoomSelector (child) && child->isVisible ())
				area = child->getFrameRect ();
			else if (auto* inner = dynamic_cast<CViewContainer*> (child))
				search (*inner);
		}
	};
	search (frame ());
	return area;
}

template <typename Control>
CPoint ReferenceEditor::centreOf (Vst::ParamID id) const
{
	CPoint centre (-1., -1.);
	std::function<void (const CViewContainer&)> search = [&] (const CViewContainer& container) {
		for (uint32_t i = 0; i < container.getNbViews (); ++i)
		{
			CView* child = container.getView (i);
			// A control matches when its tag equals the parameter id; a matching control's own
			// children are not searched.
			if (auto* control = dynamic_cast<Control*> (child); control && control->getTag () == static_cast<int32_t> (id))
				centre = control->translateToFrame (control->getViewSize ().getCenter ());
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
	// The parse's error text is dropped; the caller only learns whether the assignment was
	// accepted.
	if (!kvhost::parseParameterSetting (controller, assignment, setting, error))
		return false;
	// Only the controller's value is set; no edit goes to a processor.
	controller->setParamNormalized (setting.id, setting.normalized);
	return true;
}

kv::KvAnalyzerDisplay* ReferenceEditor::findDisplay () const
{
	kv::KvAnalyzerDisplay* found = nullptr;
	std::function<void (const CViewContainer&)> search = [&] (const CViewContainer& container) {
		for (uint32_t i = 0; i < container.getNbViews (); ++i)
		{
			CView* child = container.getView (i);
			// Returns the last display met in the depth-first search, or null when the editor has
			// none.
			if (auto* display = dynamic_cast<kv::KvAnalyzerDisplay*> (child))
				found = display;
			else if (auto* inner = dynamic_cast<CViewContainer*> (child))
				search (*inner);
		}
	};
	search (frame ());
	return found;
}

CPoint ReferenceEditor::handleCentre (int band) const
{
	kv::KvAnalyzerDisplay* display = findDisplay ();
	return display ? display->translateToFrame (display->handleCentre (band)) : CPoint (-1., -1.);
}

CRect ReferenceEditor::plotRect () const
{
	kv::KvAnalyzerDisplay* display = findDisplay ();
	if (!display)
		return {};
	const kv::ResponseAxes& axes = display->getAxes ();
	// The plot's corners are converted from the display's coordinates one at a time.
	const CPoint topLeft = display->translateToFrame (CPoint (axes.left, axes.top));
	const CPoint bottomRight = display->translateToFrame (CPoint (axes.right, axes.bottom));
	return CRect (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

double ReferenceEditor::plotX (double hz) const
{
	kv::KvAnalyzerDisplay* display = findDisplay ();
	// y is irrelevant here; only the converted x of the frequency is returned, or -1 without a
	// display.
	return display ? display->translateToFrame (CPoint (display->getAxes ().xForHz (hz), 0.)).x : -1.;
}

std::string ReferenceEditor::analyzerNote () const
{
	kv::KvAnalyzerDisplay* display = findDisplay ();
	return display ? display->analyzerNote () : std::string ();
}

const PixelBuffer& ReferenceEditor::render ()
{
	// Drawing first makes the returned pixels include every pending redraw.
	frame ().render ();
	return frame ().getPixelBuffer ();
}

} // namespace kvtest
