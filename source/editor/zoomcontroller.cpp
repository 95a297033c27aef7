#include "editor/zoomcontroller.h"

#include "editor/zoomsettings.h"

#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/plugin-bindings/vst3editor.h"

namespace kv {

ZoomController::ZoomController (VSTGUI::VST3Editor* editor, std::string settingsPath)
: editor (editor), settingsPath (std::move (settingsPath))
{
}

// The editor deletes this controller while its views still exist: the selector must not keep
// calling it.
ZoomController::~ZoomController ()
{
	if (selector && selector->getListener () == this)
		selector->setListener (nullptr);
}

void ZoomController::valueChanged (VSTGUI::CControl* control)
{
	if (!control || control != selector || !editor)
		return;
	const int32_t index = selector->getSelectedSegment ();
	if (index < 0 || static_cast<size_t> (index) >= kZoomFactors.size ())
		return;
	const double zoom = kZoomFactors[static_cast<size_t> (index)];
	if (editor->setZoomFactor (zoom))
		writeZoomSetting (settingsPath, zoom);
}

VSTGUI::CView* ZoomController::verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& /*attributes*/,
                                           const VSTGUI::IUIDescription* /*description*/)
{
#if defined(_WIN32)
	view->setVisible (false);
#else
	if (auto* segments = dynamic_cast<VSTGUI::CSegmentButton*> (view))
	{
		selector = segments;
		selector->setListener (this);
		if (editor)
			selector->setSelectedSegment (static_cast<int32_t> (nearestZoomIndex (editor->getZoomFactor ())));
	}
#endif
	return view;
}

} // namespace kv
