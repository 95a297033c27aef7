// The edit controller's editor side: the editor view, the response display with the analyzer
// and the about panel's sub-controller.
#include "controller/plugcontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/plugaboutcontroller.h"

#include "vstgui/plugin-bindings/vst3editor.h"
#include "vstgui/uidescription/iuidescription.h"

#include <cstring>
#include <new>

namespace kv {

namespace {

constexpr int32 kLinearKnobMode = 2;

constexpr const char* kBandColourNames[kNumBands] = {"band-lf",  "band-mf1", "band-mf2",
                                                     "band-mf3", "band-mf4", "band-hf"};

/** The display takes the description's colours and label font, where it names them. */
ResponseDisplayStyle displayStyle (const VSTGUI::IUIDescription* description)
{
	ResponseDisplayStyle style;
	if (!description)
		return style;
	description->getColor ("well", style.background);
	description->getColor ("frame", style.grid);
	description->getColor ("dim", style.label);
	description->getColor ("text", style.curve);
	description->getColor ("panel", style.readoutBack);
	for (int band = 0; band < kNumBands; ++band)
		description->getColor (kBandColourNames[band], style.bands[band]);
	if (const VSTGUI::CFontDesc* font = description->getFont ("small"))
		style.labelFont = *font;
	return style;
}

} // namespace

IPlugView* PLUGIN_API PlugController::createView (FIDString name)
{
	if (!name || std::strcmp (name, "editor") != 0)
		return nullptr;
	setKnobMode (kLinearKnobMode);
	return new (std::nothrow) VSTGUI::VST3Editor (this, "view", "plug.uidesc");
}

VSTGUI::CView* PlugController::createCustomView (VSTGUI::UTF8StringPtr name,
                                                const VSTGUI::UIAttributes& /*attributes*/,
                                                const VSTGUI::IUIDescription* description,
                                                VSTGUI::VST3Editor* /*editor*/)
{
	if (!name || std::strcmp (name, "ResponseDisplay") != 0)
		return nullptr;
	// The description's origin and size attributes are applied once the view is made.
	return new (std::nothrow) KvAnalyzerDisplay (VSTGUI::CRect (), *this, displayStyle (description), analyzerFeed);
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
