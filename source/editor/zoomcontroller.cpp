#include "editor/zoomcontroller.h"

#include "editor/zoomfit.h"
#include "editor/zoomsettings.h"

#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/plugin-bindings/vst3editor.h"

namespace kv {

ZoomController::ZoomController (VSTGUI::VST3Editor* editor, std::string settingsPath)
: editor (editor), settingsPath (std::move (settingsPath))
{
}

// The editor deletes this controller while its views still exist: neither the selector nor the
// editor may keep calling it.
ZoomController::~ZoomController ()
{
	if (selector && selector->getListener () == this)
		selector->setListener (nullptr);
	if (selector && editor)
		editor->setZoomListener (nullptr);
}

void ZoomController::valueChanged (VSTGUI::CControl* control)
{
	if (!control || control != selector || !editor)
		return;
	const int32_t index = selector->getSelectedSegment ();
	if (index < 0 || static_cast<size_t> (index) >= kZoomFactors.size ())
		return;
	// The editor tells showZoom what it took, which is less than asked for when the screen is
	// too small; the choice is saved as asked, for a larger screen later.
	const double zoom = kZoomFactors[static_cast<size_t> (index)];
	if (editor->setZoomFactor (zoom))
		writeZoomSetting (settingsPath, zoom);
}

VSTGUI::CView* ZoomController::verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& /*attributes*/,
                                           const VSTGUI::IUIDescription* /*description*/)
{
	if (auto* segments = dynamic_cast<VSTGUI::CSegmentButton*> (view))
	{
		selector = segments;
		selector->setListener (this);
		if (editor)
		{
			showZoom (editor->getZoomFactor ());
			editor->setZoomListener ([this] (double zoom) { showZoom (zoom); });
		}
	}
	return view;
}

void ZoomController::showZoom (double zoom)
{
	if (selector)
		selector->setSelectedSegment (static_cast<int32_t> (nearestZoomIndex (zoom)));
}

void fitZoomToScreen (VSTGUI::VST3Editor& editor)
{
	editor.setZoomFilter ([&editor] (double wanted) {
		const VSTGUI::CPoint unzoomed = editor.getUnzoomedSize ();
		std::optional<PixelSize> workArea;
		if (const auto area = editor.getWorkAreaSize ())
			workArea = PixelSize {area->x, area->y};
		return fittingZoom (wanted, {unzoomed.x, unzoomed.y}, workArea);
	});
}

} // namespace kv
