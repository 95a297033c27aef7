/*
 * Draws a titled rounded button and runs its two click behaviours. Each setter stores its value
 * and calls invalid so that the next draw shows it. draw takes the fill and text colours from
 * whether the normalized value is above one half, and greys every colour while the mouse is
 * disabled. In on-off style onMouseDown does the whole edit itself: it begins the edit, flips the
 * value, notifies and ends the edit. In kick style it only begins the edit and sets the maximum,
 * so onMouseUp or onMouseCancel must close the edit and bring the value back to the minimum.
 */
#include "vstgui/lib/controls/ctextbutton.h"

#include "vstgui/lib/cdrawcontext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

/** A greyed button's colours: the same, at a third of their opacity. */
CColor greyed (CColor color, bool enabled)
{
	if (!enabled)
		color.alpha = static_cast<uint8_t> (color.alpha / 3);
	return color;
}

} // namespace

CTextButton::CTextButton (const CRect& size, IControlListener* listener, int32_t tag, const std::string& title,
                          Style style)
: CControl (size, listener, tag), title (title), style (style)
{
}

void CTextButton::setTitle (const std::string& utf8Title)
{
	title = utf8Title;
	invalid ();
}

void CTextButton::setFont (const CFontDesc& newFont)
{
	font = newFont;
	invalid ();
}

void CTextButton::setTextColor (const CColor& color)
{
	textColor = color;
	invalid ();
}

void CTextButton::setTextColorHighlighted (const CColor& color)
{
	textColorHighlighted = color;
	invalid ();
}

void CTextButton::setFrameColor (const CColor& color)
{
	frameColor = color;
	invalid ();
}

void CTextButton::setHighlightColor (const CColor& color)
{
	highlightColor = color;
	invalid ();
}

void CTextButton::setRoundRadius (CCoord radius)
{
	// A negative, NaN or infinite radius keeps the old one, but the view is still redrawn.
	if (std::isfinite (radius) && radius >= 0.)
		roundRadius = radius;
	invalid ();
}

void CTextButton::draw (CDrawContext* context)
{
	const bool enabled = getMouseEnabled ();
	const bool lit = getValueNormalized () > 0.5f;
	context->setLineWidth (1.);
	context->setFrameColor (greyed (frameColor, enabled));
	if (lit)
	{
		context->setFillColor (greyed (highlightColor, enabled));
		context->drawRoundRect (getViewSize (), roundRadius, kDrawFilledAndStroked);
	}
	else
		context->drawRoundRect (getViewSize (), roundRadius, kDrawStroked);
	context->setFont (font);
	context->setFontColor (greyed (lit ? textColorHighlighted : textColor, enabled));
	context->drawString (title, getViewSize (), kCenterText);
}

CMouseEventResult CTextButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	beginEdit ();
	if (style == kOnOffStyle)
	{
		// The test is strict, so normalized 0.7 goes to the minimum and exactly 0.5 goes to the
		// maximum.
		setValue (getValueNormalized () > 0.5f ? getMin () : getMax ());
		valueChanged ();
		endEdit ();
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	// Unlike the on-off path, the edit stays open here; onMouseUp or onMouseCancel ends it and
	// drops the value back to the minimum.
	setValue (getMax ());
	return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp (CPoint& where, const CButtonState&)
{
	// Only a kick press whose edit is still open is finished here, so an up event that follows a
	// cancel does nothing.
	if (style != kKickStyle || !isEditing ())
		return kMouseEventNotHandled;
	// The listener may change this button (grey it, say): it stays alive for the call.
	remember ();
	// When released outside the button, the listener is not told; the value just drops back.
	if (getViewSize ().pointInside (where))
		valueChanged ();
	setValue (getMin ());
	endEdit ();
	forget ();
	return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseCancel ()
{
	if (style == kKickStyle && isEditing ())
	{
		setValue (getMin ());
		endEdit ();
	}
	return kMouseEventHandled;
}

} // namespace VSTGUI
