// The host's context menu for one parameter (IComponentHandler3::createContextMenu), with the
// editor's own items added: "Reset to default" and "Enter value…".
#pragma once

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <functional>

namespace VSTGUI {

struct ParameterMenuActions
{
	std::function<void ()> resetToDefault;
	std::function<void ()> enterValue;
};

/** The tags of the editor's items in the menu (each item has its own target). */
enum ParameterMenuTag : Steinberg::int32
{
	kResetToDefaultTag = 1,
	kEnterValueTag = 2,
};

/** Asks the component handler for its menu for the parameter, adds the editor's items and pops
    it up at x, y (window pixels from the view's top left). False when the handler offers no
    IComponentHandler3 or no menu: nothing was shown. The actions may run after this returns,
    as the host's menu decides. */
bool popupParameterContextMenu (Steinberg::Vst::IComponentHandler* handler, Steinberg::IPlugView* view,
                                Steinberg::Vst::ParamID id, Steinberg::UCoord x, Steinberg::UCoord y,
                                const ParameterMenuActions& actions);

} // namespace VSTGUI
