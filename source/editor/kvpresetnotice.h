// The preset bar's notice over the display (the description's custom view "PresetNotice"): the
// controller's preset message (a refusal or a confirmation, two lines at most: what happened,
// then the name it concerns, cut with "…" where it is wider than the panel) for a few seconds,
// and the question before a save replaces a file, with "Replace" and "Keep". While it asks it
// takes the keys and the clicks on it: Enter and Escape keep the file; a message lets clicks
// through to the display. Hidden when there is nothing to say.
#pragma once

#include "editor/changelistener.h"
#include "editor/kvpresetbar.h"

#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cviewcontainer.h"

#include <string>
#include <vector>

namespace VSTGUI {
class CTextButton;
} // namespace VSTGUI

namespace kv {

class PlugController;

class KvPresetNotice : public VSTGUI::CViewContainer, public VSTGUI::IControlListener
{
public:
	KvPresetNotice (const VSTGUI::CRect& size, PlugController& controller, const KvPresetBar::Style& style);

	/** The question's answers. */
	static constexpr const char* kReplaceTitle = "Replace";
	static constexpr const char* kKeepTitle = "Keep";

	/** The lines it shows now, whole (drawing cuts a name wider than the panel). */
	const std::vector<std::string>& getLines () const { return lines; }
	bool isAsking () const { return asking; }

	//--- CView
	bool attached (VSTGUI::CView* parent) override;
	void onIdle () override;
	int32_t onKeyDown (VSTGUI::VstKeyCode& keyCode) override;
	void drawBackgroundRect (VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
	// A box with round corners: what lies beneath shows at the corners.
	bool drawsOpaque () const override { return false; }
	void setViewSize (const VSTGUI::CRect& newSize, bool doInvalid = true) override;

	//--- IControlListener
	void valueChanged (VSTGUI::CControl* control) override;

protected:
	~KvPresetNotice () noexcept override;
	void beforeDelete () override;

private:
	void update ();
	void layout ();

	PlugController& controller;
	KvPresetBar::Style style;
	Steinberg::IPtr<ChangeListener> listener;
	VSTGUI::CTextButton* replace = nullptr;
	VSTGUI::CTextButton* keep = nullptr;
	std::vector<std::string> lines;
	bool asking = false;
	bool problem = false;
};

} // namespace kv
