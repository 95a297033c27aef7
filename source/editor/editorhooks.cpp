// The edit controller's editor side: the editor view and the about panel's sub-controller.
#include "controller/plugcontroller.h"
#include "editor/plugaboutcontroller.h"

#include "vstgui/plugin-bindings/vst3editor.h"

#include <cstring>
#include <new>

namespace kv {

namespace {

constexpr int32 kLinearKnobMode = 2;

} // namespace

IPlugView* PLUGIN_API PlugController::createView (FIDString name)
{
	if (!name || std::strcmp (name, "editor") != 0)
		return nullptr;
	setKnobMode (kLinearKnobMode);
	return new (std::nothrow) VSTGUI::VST3Editor (this, "view", "plug.uidesc");
}

VSTGUI::IController* PlugController::createSubController (VSTGUI::UTF8StringPtr name,
                                                          const VSTGUI::IUIDescription* /*description*/,
                                                          VSTGUI::VST3Editor* /*editor*/)
{
	if (!name || std::strcmp (name, "AboutController") != 0)
		return nullptr;
	auto* about = new (std::nothrow) PlugAboutController<PlugController> (this);
	if (about)
		aboutControllers.push_back (about);
	return about;
}

} // namespace kv
