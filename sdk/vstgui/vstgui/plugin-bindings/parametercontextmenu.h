// The context menu for one parameter: the host's (IComponentHandler3::createContextMenu) with
// the editor's items added, "Reset to default", "Enter value…" and any of the view's own.
#pragma once

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

/** An item of the editor's in a parameter's menu: its title (UTF-8) and what choosing it does;
    in the editor's own menu also whether it is a heading or checked (CMenuItem's flags). */
struct ParameterMenuItem
{
	std::string title;
	std::function<void ()> action;
	int32_t flags = 0;
};

/** The editor's items' titles (UTF-8), in the host's menu and in the editor's own. */
constexpr const char* kResetToDefaultTitle = "Reset to default";
constexpr const char* kEnterValueTitle = "Enter value\u2026";

struct ParameterMenuActions
{
	std::function<void ()> resetToDefault;
	/** Empty for a parameter that takes no typed value: the menu then offers no "Enter value…". */
	std::function<void ()> enterValue;
	/** Items of the view the menu is for (a curve handle's band switch, say), after the others. */
	std::vector<ParameterMenuItem> more;
};

/** The tags of the editor's items in the menu (each item has its own target); the view's own
    items follow from kFirstMoreTag on. */
enum ParameterMenuTag : Steinberg::int32
{
	kResetToDefaultTag = 1,
	kEnterValueTag = 2,
	kFirstMoreTag = 3,
};

/** Asks the component handler for its menu for the parameter, adds the editor's items and pops
    it up at x, y (window pixels from the view's top left). False when the handler offers no
    IComponentHandler3 or no menu: nothing was shown. The actions may run after this returns,
    as the host's menu decides. */
bool popupParameterContextMenu (Steinberg::Vst::IComponentHandler* handler, Steinberg::IPlugView* view,
                                Steinberg::Vst::ParamID id, Steinberg::UCoord x, Steinberg::UCoord y,
                                const ParameterMenuActions& actions);

} // namespace VSTGUI
