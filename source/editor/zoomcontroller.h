// The zoom control's sub-controller: the segment button chooses the editor's zoom on Linux and
// the choice is saved for the next editor; on Windows the host's content scale rules and the
// control stays hidden.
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
	VSTGUI::VST3Editor* editor;
	const std::string settingsPath;
	VSTGUI::CSegmentButton* selector = nullptr;
};

} // namespace kv
