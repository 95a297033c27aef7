// The about panel's sub-controller: shows the about text in its label while its switch is on.
#pragma once

#include "vstgui/lib/iviewlistener.h"
#include "vstgui/uidescription/icontroller.h"

#include <string>

namespace VSTGUI {
class COnOffButton;
class CTextLabel;
} // namespace VSTGUI

namespace kv {

/** Created by the edit controller for every "AboutController" part of an open editor; the editor
    owns it and deletes it when the part's container leaves the frame, while the label and the
    switch still exist. */
template <typename TController>
class PlugAboutController : public VSTGUI::IController, public VSTGUI::ViewListenerAdapter
{
public:
	explicit PlugAboutController (TController* editController);
	~PlugAboutController () override;

	PlugAboutController (const PlugAboutController&) = delete;
	PlugAboutController& operator= (const PlugAboutController&) = delete;

	/** "2.0.0, VST3 x86_64-win" on Windows; the Linux module names its own platform. */
	std::string aboutText () const;
	/** The label while it shows the about text, else null: the hint line makes room for it. */
	const VSTGUI::CTextLabel* showingLabel () const;

	//--- IControlListener
	void valueChanged (VSTGUI::CControl* control) override;

	//--- IController
	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription* description) override;

	//--- IViewListener
	void viewWillDelete (VSTGUI::CView* view) override;

private:
	void forgetLabel ();
	void forgetSwitch ();

	TController* editController;
	VSTGUI::COnOffButton* aboutSwitch = nullptr;
	VSTGUI::CTextLabel* label = nullptr;
	const std::string formatText = "VST3";
	const std::string versionText;
	const std::string platformText;
};

} // namespace kv
