// The edit controller's editor side: the editor view at the user's zoom (never larger than its
// screen), the response display with the analyzer, the level meters, the bands' listen buttons and the veils of
// switched-off bands, the preset bar, the knobs' wheel steps, the undo and redo keys, and the
// sub-controllers of the about panel, the zoom control and the header's history and A/B controls.
#include "controller/plugcontroller.h"
#include "editor/edithistorycontroller.h"
#include "editor/editorsettings.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/kvbandshade.h"
#include "editor/kvhintline.h"
#include "editor/kvlevelmeters.h"
#include "editor/kvlistenbutton.h"
#include "editor/kvmatchpanel.h"
#include "editor/kvpresetbar.h"
#include "editor/kvpresetnotice.h"
#include "editor/plugaboutcontroller.h"
#include "editor/wheelsteps.h"
#include "editor/zoomcontroller.h"
#include "editor/zoomsettings.h"
#include "params/parameters.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/plugin-bindings/vst3editor.h"
#include "vstgui/uidescription/iuidescription.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/uidescription/uiattributes.h"

#if !defined(_WIN32)
#include "vstgui/lib/platform/linux/x11resources.h"
#endif

#include <cstdlib>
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

/** The band an attribute names (0 for LF to 5 for HF); -1 for a missing or unknown band. */
int bandAttribute (const VSTGUI::UIAttributes& attributes, const char* name)
{
	const std::string* text = attributes.getAttributeValue (name);
	char* end = nullptr;
	const long band = text ? std::strtol (text->c_str (), &end, 10) : -1;
	if (!text || end == text->c_str () || *end != '\0' || band < 0 || band >= kNumBands)
		return -1;
	return static_cast<int> (band);
}

/** The listen button of the band the attribute "listen-band" names, in the band's colour and
    the description's font the attribute "font" names ("small" without one); null for a missing
    or unknown band. */
KvListenButton* makeListenButton (PlugController& controller, const VSTGUI::UIAttributes& attributes,
                                  const VSTGUI::IUIDescription* description)
{
	const int band = bandAttribute (attributes, "listen-band");
	if (band < 0)
		return nullptr;
	KvListenButton::Style style;
	if (description)
	{
		description->getColor (kBandColourNames[band], style.band);
		description->getColor ("frame", style.frame);
		description->getColor ("dim", style.text);
		description->getColor ("well", style.background);
		const std::string* fontName = attributes.getAttributeValue ("font");
		if (const VSTGUI::CFontDesc* font = description->getFont (fontName ? fontName->c_str () : "small"))
			style.font = *font;
	}
	return new (std::nothrow) KvListenButton (VSTGUI::CRect (), controller, band, style);
}

/** The veil over the column of the band the attribute "band" names, in the description's panel
    colour; null for a missing or unknown band. */
KvBandShade* makeBandShade (PlugController& controller, const VSTGUI::UIAttributes& attributes,
                            const VSTGUI::IUIDescription* description)
{
	const int band = bandAttribute (attributes, "band");
	if (band < 0)
		return nullptr;
	VSTGUI::CColor veil {38, 42, 49, 255};
	if (description)
		description->getColor ("panel", veil);
	veil.alpha = 170;
	return new (std::nothrow) KvBandShade (VSTGUI::CRect (), controller, band, veil);
}

/** The Match panel in the description's colours and font. */
KvMatchPanel* makeMatchPanel (PlugController& controller, const VSTGUI::IUIDescription* description)
{
	KvMatchPanel::Style style;
	if (description)
	{
		description->getColor ("panel", style.background);
		description->getColor ("frame", style.frame);
		description->getColor ("text", style.text);
		description->getColor ("dim", style.dim);
		description->getColor ("well", style.well);
		description->getColor ("accent", style.reference);
		if (const VSTGUI::CFontDesc* font = description->getFont ("small"))
			style.font = *font;
	}
	return new (std::nothrow) KvMatchPanel (VSTGUI::CRect (), controller, style);
}

KvPresetBar::Style presetBarStyle (const VSTGUI::IUIDescription* description)
{
	KvPresetBar::Style style;
	if (!description)
		return style;
	description->getColor ("text", style.text);
	description->getColor ("dim", style.dim);
	description->getColor ("well", style.well);
	description->getColor ("frame", style.frame);
	description->getColor ("accent", style.accent);
	description->getColor ("edit", style.edit);
	description->getColor ("selection", style.selection);
	description->getColor ("warn", style.warn);
	if (const VSTGUI::CFontDesc* font = description->getFont ("label"))
		style.font = *font;
	if (const VSTGUI::CFontDesc* font = description->getFont ("small"))
		style.smallFont = *font;
	return style;
}

/** The meters in the preset bar's colours over the panel colour, the description's "small" font
    for the button and "tiny" for the scale and figures. */
KvLevelMeters* makeLevelMeters (PlugController& controller, const VSTGUI::IUIDescription* description)
{
	KvPresetBar::Style style = presetBarStyle (description);
	VSTGUI::CColor panel {38, 42, 49, 255};
	if (description)
	{
		description->getColor ("panel", panel);
		if (const VSTGUI::CFontDesc* font = description->getFont ("small"))
			style.font = *font;
		if (const VSTGUI::CFontDesc* font = description->getFont ("tiny"))
			style.smallFont = *font;
	}
	return new (std::nothrow) KvLevelMeters (VSTGUI::CRect (), controller, style, panel);
}

// Ctrl (Command on a Mac) with a letter arrives as the letter in either case (Shift or Caps Lock)
// with the modifier, or, from some hosts, as the control character the key types, which only
// Ctrl makes.
bool isControlLetter (const VSTGUI::VstKeyCode& code, char upper)
{
	const int32_t lower = upper - 'A' + 'a';
	const int32_t controlCharacter = upper - 'A' + 1;
	if (code.character == controlCharacter)
		return true;
	return (code.modifier & (VSTGUI::MODIFIER_CONTROL | VSTGUI::MODIFIER_COMMAND)) != 0 &&
	       (code.character == upper || code.character == lower);
}

#if !defined(_WIN32)
/** The user's saved zoom, else the one that suits the display. */
double startingZoom ()
{
	if (const auto saved = readZoomSetting (editorSettingsPath ()))
		return *saved;
	return zoomForDpi (VSTGUI::X11::readXftDpi ().value_or (0.0));
}
#endif

} // namespace

IPlugView* PLUGIN_API PlugController::createView (FIDString name)
{
	if (!name || std::strcmp (name, "editor") != 0)
		return nullptr;
	setKnobMode (kLinearKnobMode);
	startCompare ();
	auto* editor = new (std::nothrow) VSTGUI::VST3Editor (this, "view", "plug.uidesc");
	if (!editor)
		return nullptr;
	fitZoomToScreen (*editor);
#if !defined(_WIN32)
	// Linux hosts give no content scale: the size they ask for first is the zoomed one.
	editor->setZoomFactor (startingZoom ());
#endif
	return editor;
}

void PlugController::didOpen (VSTGUI::VST3Editor* editor)
{
	if (editor && editor->getFrame ())
		editor->getFrame ()->registerKeyboardHook (this);
}

void PlugController::willClose (VSTGUI::VST3Editor* editor)
{
	if (editor && editor->getFrame ())
		editor->getFrame ()->unregisterKeyboardHook (this);
	listenTo (kNoListenBand);
	toneMatch.stopLearning ();
	toneMatch.abandonFit ();
}

int32_t PlugController::onKeyDown (const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* /*frame*/)
{
	const bool shift = (code.modifier & VSTGUI::MODIFIER_SHIFT) != 0;
	if (isControlLetter (code, 'Z') && !shift)
		return undo () ? 1 : -1;
	if ((isControlLetter (code, 'Z') && shift) || isControlLetter (code, 'Y'))
		return redo () ? 1 : -1;
	return -1;
}

int32_t PlugController::onKeyUp (const VSTGUI::VstKeyCode& /*code*/, VSTGUI::CFrame* /*frame*/)
{
	return -1;
}

VSTGUI::COptionMenu* PlugController::createContextMenu (const VSTGUI::CPoint& /*pos*/, VSTGUI::VST3Editor* editor)
{
	auto* menu = new (std::nothrow) VSTGUI::COptionMenu (VSTGUI::CRect ());
	if (menu)
		styleMenu (*menu, presetBarStyle (editor ? editor->getUIDescription () : nullptr));
	return menu;
}

VSTGUI::CView* PlugController::verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& /*attributes*/,
                                           const VSTGUI::IUIDescription* /*description*/,
                                           VSTGUI::VST3Editor* /*editor*/)
{
	auto* knob = dynamic_cast<VSTGUI::CKnob*> (view);
	const ParamSpec* entry = knob && knob->getTag () >= 0 ? kv::findParameter (static_cast<ParamID> (knob->getTag ())) : nullptr;
	if (entry && wheelStep (*entry) > 0.0)
		knob->setWheelInc (static_cast<float> (wheelStep (*entry)));
	return view;
}

VSTGUI::CView* PlugController::createCustomView (VSTGUI::UTF8StringPtr name,
                                                const VSTGUI::UIAttributes& attributes,
                                                const VSTGUI::IUIDescription* description,
                                                VSTGUI::VST3Editor* /*editor*/)
{
	if (name && std::strcmp (name, "ListenButton") == 0)
		return makeListenButton (*this, attributes, description);
	if (name && std::strcmp (name, "BandShade") == 0)
		return makeBandShade (*this, attributes, description);
	if (name && std::strcmp (name, "HintLine") == 0)
		return new (std::nothrow) KvHintLine (VSTGUI::CRect (), *this);
	if (name && std::strcmp (name, "MatchPanel") == 0)
		return makeMatchPanel (*this, description);
	if (name && std::strcmp (name, "PresetBar") == 0)
		return new (std::nothrow) KvPresetBar (VSTGUI::CRect (), *this, presetBarStyle (description));
	if (name && std::strcmp (name, "PresetNotice") == 0)
		return new (std::nothrow) KvPresetNotice (VSTGUI::CRect (), *this, presetBarStyle (description));
	if (name && std::strcmp (name, "LevelMeters") == 0)
		return makeLevelMeters (*this, description);
	if (!name || std::strcmp (name, "AnalyzerDisplay") != 0)
		return nullptr;
	// The description's origin and size attributes are applied once the view is made.
	auto* display = new (std::nothrow)
	    KvAnalyzerDisplay (VSTGUI::CRect (), *this, displayStyle (description), analyzerFeed, editorSettingsPath ());
	if (display)
		display->setMenuMaker ([style = presetBarStyle (description)] {
			auto* menu = new (std::nothrow) VSTGUI::COptionMenu (VSTGUI::CRect ());
			if (menu)
				styleMenu (*menu, style);
			return menu;
		});
	return display;
}

bool PlugController::findParameter (const VSTGUI::CPoint& pos, Vst::ParamID& paramID,
                                    VSTGUI::VST3Editor* editor)
{
	VSTGUI::CFrame* frame = editor ? editor->getFrame () : nullptr;
	auto* display = frame ? dynamic_cast<KvResponseDisplay*> (frame->getViewAt (pos, true)) : nullptr;
	if (!display)
		return false;
	// The display takes points in its parent's coordinates.
	return display->parameterAt (pos - display->translateToFrame (VSTGUI::CPoint ()), paramID);
}

VSTGUI::IController* PlugController::createSubController (VSTGUI::UTF8StringPtr name,
                                                          const VSTGUI::IUIDescription* /*description*/,
                                                          VSTGUI::VST3Editor* editor)
{
	if (name && std::strcmp (name, "ZoomController") == 0)
	{
#if defined(_WIN32)
		// The host's content scale starts every editor there: the choice is not saved.
		return new (std::nothrow) ZoomController (editor, {});
#else
		return new (std::nothrow) ZoomController (editor, editorSettingsPath ());
#endif
	}
	if (name && std::strcmp (name, "EditHistory") == 0)
		return new (std::nothrow) EditHistoryController (*this);
	if (!name || std::strcmp (name, "AboutController") != 0)
		return nullptr;
	auto* about = new (std::nothrow) PlugAboutController<PlugController> (this);
	if (about)
		aboutControllers.push_back (about);
	return about;
}

} // namespace kv
