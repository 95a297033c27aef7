/*
 * Maps class names to fresh views and copies attribute values onto them. createViewOfClass builds
 * a zero-sized view from a fixed table. applyViewAttributes then runs every per-class applier
 * whose dynamic_cast succeeds, in its fixed order, so one view may receive several of them. Each
 * applier reads through small helpers that call a setter only when the attribute exists and
 * parses, leaving the view's default otherwise. Colours, fonts and bitmaps are resolved by name
 * through the IUIDescription, and numbers are range-checked before they become floats or geometry.
 */
#include "vstgui/uidescription/viewcreator.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/lib/controls/ctextbutton.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/iuidescription.h"
#include "vstgui/uidescription/uiattributes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace VSTGUI {
namespace {

// This is false both when the attribute is absent and when the description's getColor cannot
// resolve the value.
bool readColor (const UIAttributes& attributes, const char* name, const IUIDescription& description,
                CColor& color)
{
	const std::string* value = attributes.getAttributeValue (name);
	return value && description.getColor (value->c_str (), color);
}

// The setter runs only on a successful read, so a missing or bad value never overwrites what the
// view already has.
template <typename Setter>
void withColor (const UIAttributes& a, const char* name, const IUIDescription& d, Setter set)
{
	CColor color;
	if (readColor (a, name, d, color))
		set (color);
}

template <typename Setter>
void withNumber (const UIAttributes& a, const char* name, Setter set)
{
	// The initial value is never passed on, because the setter runs only when getDoubleAttribute
	// succeeds.
	double value = 0.;
	if (a.getDoubleAttribute (name, value))
		set (value);
}

template <typename Setter>
void withBoolean (const UIAttributes& a, const char* name, Setter set)
{
	bool value = false;
	if (a.getBooleanAttribute (name, value))
		set (value);
}

// This gives null both for a missing attribute and for a name the description cannot supply; the
// callers then keep the current background or bitmap.
std::shared_ptr<CBitmap> readBitmap (const UIAttributes& a, const char* name, const IUIDescription& d)
{
	const std::string* value = a.getAttributeValue (name);
	return value ? d.getBitmap (value->c_str ()) : nullptr;
}

// Values that a float control value can hold without turning into infinity.
bool isControlValue (double value)
{
	// 1e30 is far below the float maximum of about 3.4e38, so the cast cannot overflow: 1e29
	// passes and 1e30 fails. A NaN also fails, because any comparison with it is false.
	return std::abs (value) < 1e30;
}

void applyView (CView& view, const UIAttributes& a)
{
	// Starting from the current rectangle means a missing origin or size keeps that part. For
	// example, origin "10, 20" moves the view without changing its width or height.
	CRect size = view.getViewSize ();
	CPoint origin;
	if (a.getPointAttribute ("origin", origin) && std::abs (origin.x) <= kMaxViewExtent &&
	    std::abs (origin.y) <= kMaxViewExtent)
		size.moveTo (origin);
	CPoint extent;
	// Negative sizes are rejected while zero is allowed: "0, 0" gives an empty view, and "-5, 10"
	// leaves the size unchanged.
	if (a.getPointAttribute ("size", extent) && extent.x >= 0. && extent.y >= 0. &&
	    extent.x <= kMaxViewExtent && extent.y <= kMaxViewExtent)
		size.setSize (extent);
	view.setViewSize (size, false);
	withBoolean (a, "mouse-enabled", [&] (bool on) { view.setMouseEnabled (on); });
	withBoolean (a, "visible", [&] (bool on) { view.setVisible (on); });
}

void applyContainer (CViewContainer& container, const UIAttributes& a, const IUIDescription& d)
{
	withColor (a, "background-color", d, [&] (const CColor& c) { container.setBackgroundColor (c); });
	if (auto bitmap = readBitmap (a, "bitmap", d))
		container.setBackground (bitmap);
}

void applyControl (CControl& control, const UIAttributes& a)
{
	// The range first, so that the default and the value land inside it.
	double minValue = control.getMin ();
	double maxValue = control.getMax ();
	// On failure these readers leave their outputs untouched, so a missing bound keeps the
	// control's current one.
	a.getDoubleAttribute ("min-value", minValue);
	a.getDoubleAttribute ("max-value", maxValue);
	// Both bounds are applied together or not at all. With min 10 and max 5, for example, both
	// stay unchanged, so a partial update cannot invert the range.
	if (isControlValue (minValue) && isControlValue (maxValue) && minValue < maxValue)
	{
		control.setMin (static_cast<float> (minValue));
		control.setMax (static_cast<float> (maxValue));
	}
	withNumber (a, "default-value", [&] (double v) {
		if (isControlValue (v))
			control.setDefaultValue (static_cast<float> (v));
	});
	withNumber (a, "wheel-inc-value", [&] (double v) {
		// The increment must lie in (0, 1]: "0.1" is applied, while "0" or "2" is ignored.
		if (v > 0. && v <= 1.)
			control.setWheelInc (static_cast<float> (v));
	});
}

void applyKnob (CKnob& knob, const UIAttributes& a, const IUIDescription& d)
{
	withNumber (a, "angle-start", [&] (double v) { knob.setStartAngle (v); });
	withNumber (a, "angle-range", [&] (double v) { knob.setRangeAngle (v); });
	withNumber (a, "value-inset", [&] (double v) {
		if (v <= kMaxViewExtent)
			knob.setInsetValue (v);
	});
	withNumber (a, "zoom-factor", [&] (double v) {
		if (isControlValue (v))
			knob.setZoomFactor (static_cast<float> (v));
	});
	withNumber (a, "handle-line-width", [&] (double v) {
		if (v <= kMaxViewExtent)
			knob.setHandleLineWidth (v);
	});
	withColor (a, "corona-color", d, [&] (const CColor& c) { knob.setCoronaColor (c); });
	withColor (a, "handle-color", d, [&] (const CColor& c) { knob.setHandleColor (c); });
	withColor (a, "handle-shadow-color", d, [&] (const CColor& c) { knob.setTrackColor (c); });
}

void applyOnOffButton (COnOffButton& button, const UIAttributes& a, const IUIDescription& d)
{
	if (auto bitmap = readBitmap (a, "bitmap", d))
		button.setBitmap (bitmap);
	withColor (a, "on-color", d, [&] (const CColor& c) { button.setOnColor (c); });
	withColor (a, "off-color", d, [&] (const CColor& c) { button.setOffColor (c); });
	withColor (a, "frame-color", d, [&] (const CColor& c) { button.setFrameColor (c); });
	if (const std::string* title = a.getAttributeValue ("title"))
		button.setTitle (*title);
	// An unknown font name leaves the current font in place.
	if (const std::string* name = a.getAttributeValue ("font"))
		if (const CFontDesc* font = d.getFont (name->c_str ()))
			button.setFont (*font);
	withColor (a, "text-color", d, [&] (const CColor& c) { button.setTextColor (c); });
	withColor (a, "text-color-highlighted", d, [&] (const CColor& c) { button.setTextColorHighlighted (c); });
}

void applyParamDisplay (CParamDisplay& display, const UIAttributes& a, const IUIDescription& d)
{
	if (const std::string* name = a.getAttributeValue ("font"))
		if (const CFontDesc* font = d.getFont (name->c_str ()))
			display.setFont (*font);
	withColor (a, "font-color", d, [&] (const CColor& c) { display.setFontColor (c); });
	withColor (a, "back-color", d, [&] (const CColor& c) { display.setBackColor (c); });
	withColor (a, "frame-color", d, [&] (const CColor& c) { display.setFrameColor (c); });
	withNumber (a, "frame-width", [&] (double v) {
		if (v <= kMaxViewExtent)
			display.setFrameWidth (v);
	});
	withNumber (a, "round-rect-radius", [&] (double v) {
		if (v <= kMaxViewExtent)
			display.setRoundRectRadius (v);
	});
	withBoolean (a, "transparent", [&] (bool on) { display.setTransparency (on); });
	// This runs after "frame-width", so a true value overrides any width set there; false changes
	// nothing.
	withBoolean (a, "style-no-frame", [&] (bool on) {
		if (on)
			display.setFrameWidth (0.);
	});
	int32_t precision = 0;
	if (a.getIntegerAttribute ("value-precision", precision))
		display.setPrecision (precision);
	if (const std::string* align = a.getAttributeValue ("text-alignment"))
	{
		// Only these exact lower-case words match; any other value leaves the alignment as it was.
		if (*align == "left")
			display.setHoriAlign (kLeftText);
		else if (*align == "center")
			display.setHoriAlign (kCenterText);
		else if (*align == "right")
			display.setHoriAlign (kRightText);
	}
}

void applyTextLabel (CTextLabel& label, const UIAttributes& a)
{
	if (const std::string* title = a.getAttributeValue ("title"))
		label.setText (*title);
}

void applyTextEdit (CTextEdit& edit, const UIAttributes& a, const IUIDescription& d)
{
	withColor (a, "edit-back-color", d, [&] (const CColor& c) { edit.setEditBackColor (c); });
	withColor (a, "error-color", d, [&] (const CColor& c) { edit.setErrorColor (c); });
	withColor (a, "selection-color", d, [&] (const CColor& c) { edit.setSelectionColor (c); });
}

/** The attributes text and segment buttons share: font, colours and corner radius. */
template <typename Button>
void applyButtonLook (Button& button, const UIAttributes& a, const IUIDescription& d)
{
	if (const std::string* name = a.getAttributeValue ("font"))
		if (const CFontDesc* font = d.getFont (name->c_str ()))
			button.setFont (*font);
	withColor (a, "text-color", d, [&] (const CColor& c) { button.setTextColor (c); });
	withColor (a, "text-color-highlighted", d, [&] (const CColor& c) { button.setTextColorHighlighted (c); });
	withColor (a, "frame-color", d, [&] (const CColor& c) { button.setFrameColor (c); });
	withColor (a, "highlight-color", d, [&] (const CColor& c) { button.setHighlightColor (c); });
	withNumber (a, "round-radius", [&] (double v) {
		if (v <= kMaxViewExtent)
			button.setRoundRadius (v);
	});
}

void applySegmentButton (CSegmentButton& button, const UIAttributes& a, const IUIDescription& d)
{
	if (const std::string* list = a.getAttributeValue ("segment-names"))
	{
		std::vector<std::string> names;
		size_t start = 0;
		// Using <= lets the text after the last comma become a name of its own: "A, B ,C" gives
		// "A", "B", "C", "a," gives "a" and "", and an empty list gives one empty name.
		while (start <= list->size ())
		{
			// When no comma follows, find returns npos, and the min turns that into the end of the
			// text.
			const size_t comma = std::min (list->find (',', start), list->size ());
			std::string name = list->substr (start, comma - start);
			name.erase (0, name.find_first_not_of (' '));
			// For a name made only of spaces, find_last_not_of returns npos and npos + 1 wraps to
			// 0, so the whole name is erased.
			name.erase (name.find_last_not_of (' ') + 1);
			names.push_back (name);
			start = comma + 1;
		}
		button.setSegmentNames (std::move (names));
	}
	// The shared look is applied after the names, with the same helpers the text button uses.
	applyButtonLook (button, a, d);
}

void applyTextButton (CTextButton& button, const UIAttributes& a, const IUIDescription& d)
{
	if (const std::string* title = a.getAttributeValue ("title"))
		button.setTitle (*title);
	// true selects kick style and false selects on-off style; a missing or malformed value keeps
	// the button's current style.
	withBoolean (a, "kick-style", [&] (bool kick) { button.setStyle (kick ? CTextButton::kKickStyle : CTextButton::kOnOffStyle); });
	applyButtonLook (button, a, d);
}

void applyOptionMenu (COptionMenu& menu, const UIAttributes& a, const IUIDescription& d)
{
	if (const std::string* name = a.getAttributeValue ("font"))
		if (const CFontDesc* font = d.getFont (name->c_str ()))
			menu.setFont (*font);
	withColor (a, "font-color", d, [&] (const CColor& c) { menu.setFontColor (c); });
	withColor (a, "back-color", d, [&] (const CColor& c) { menu.setBackColor (c); });
	withColor (a, "frame-color", d, [&] (const CColor& c) { menu.setFrameColor (c); });
	withColor (a, "selection-color", d, [&] (const CColor& c) { menu.setSelectionColor (c); });
	withColor (a, "dim-color", d, [&] (const CColor& c) { menu.setDimColor (c); });
}

} // namespace

CView* createViewOfClass (const std::string& className)
{
	// The table is built once, on first use. Each factory returns a new view with an empty
	// rectangle, whose reference goes to the caller; the rectangle is set later from "origin" and
	// "size". Names must match exactly, including case.
	static const std::map<std::string, std::function<CView* ()>> classes {
	    {"CView", [] { return new CView (CRect ()); }},
	    {"CViewContainer", [] { return new CViewContainer (CRect ()); }},
	    {"CKnob", [] { return new CKnob (CRect ()); }},
	    {"COnOffButton", [] { return new COnOffButton (CRect ()); }},
	    {"CParamDisplay", [] { return new CParamDisplay (CRect ()); }},
	    {"CTextLabel", [] { return new CTextLabel (CRect ()); }},
	    {"CTextEdit", [] { return new CTextEdit (CRect ()); }},
	    {"CSegmentButton", [] { return new CSegmentButton (CRect ()); }},
	    {"CTextButton", [] { return new CTextButton (CRect ()); }},
	    {"COptionMenu", [] { return new COptionMenu (CRect ()); }},
	};
	auto it = classes.find (className);
	// An unknown name gives null, and buildView then drops the node.
	return it == classes.end () ? nullptr : it->second ();
}

void applyViewAttributes (CView& view, const UIAttributes& attributes, const IUIDescription& description)
{
	// Geometry and visibility are applied first, for every view, before any class-specific values.
	applyView (view, attributes);
	if (auto* container = dynamic_cast<CViewContainer*> (&view))
		applyContainer (*container, attributes, description);
	if (auto* control = dynamic_cast<CControl*> (&view))
		applyControl (*control, attributes);
	if (auto* knob = dynamic_cast<CKnob*> (&view))
		applyKnob (*knob, attributes, description);
	if (auto* button = dynamic_cast<COnOffButton*> (&view))
		applyOnOffButton (*button, attributes, description);
	if (auto* display = dynamic_cast<CParamDisplay*> (&view))
		applyParamDisplay (*display, attributes, description);
	if (auto* label = dynamic_cast<CTextLabel*> (&view))
		applyTextLabel (*label, attributes);
	if (auto* edit = dynamic_cast<CTextEdit*> (&view))
		applyTextEdit (*edit, attributes, description);
	if (auto* segments = dynamic_cast<CSegmentButton*> (&view))
		applySegmentButton (*segments, attributes, description);
	if (auto* textButton = dynamic_cast<CTextButton*> (&view))
		applyTextButton (*textButton, attributes, description);
	if (auto* menu = dynamic_cast<COptionMenu*> (&view))
		applyOptionMenu (*menu, attributes, description);
}

} // namespace VSTGUI
