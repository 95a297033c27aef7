// The zoom control's sub-controller: the segment button chooses the editor's zoom, never larger
// than fits the screen, and shows the zoom the editor has (a host's new content scale or a
// choice the screen could not hold). On Linux the choice is saved for the next editor; on
// Windows the host's content scale is the default of every editor.
#pragma once

#include "vstgui/uidescription/icontroller.h"

#include <string>

namespace VSTGUI {
class CSegmentButton;
class CView;
class VST3Editor;
} // namespace VSTGUI

namespace kv {

class ZoomController : public VSTGUI::IController
{
public:
	/** settingsPath: where the choice is saved (empty: nowhere). */
	ZoomController (VSTGUI::VST3Editor* editor, std::string settingsPath);
	~ZoomController () override;

	ZoomController (const ZoomController&) = delete;
	ZoomController& operator= (const ZoomController&) = delete;

	void valueChanged (VSTGUI::CControl* control) override;
	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription* description) override;

private:
	void showZoom (double zoom);

	VSTGUI::VST3Editor* editor;
	const std::string settingsPath;
	VSTGUI::CSegmentButton* selector = nullptr;
};

/** Limits every zoom the editor is asked for to the largest that fits its screen. */
void fitZoomToScreen (VSTGUI::VST3Editor& editor);

} // namespace kv
