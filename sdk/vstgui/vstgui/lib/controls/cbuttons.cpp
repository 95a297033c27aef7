/*
 * A two-state control whose setters store a value and invalidate. It draws either a bitmap half or
 * a rounded box with an optional centred title, both chosen by isOn. A left click flips the value
 * between min and max inside a beginEdit/endEdit bracket and tells the listeners.
 */
#include "vstgui/lib/controls/cbuttons.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"

#include <algorithm>

namespace VSTGUI {

COnOffButton::COnOffButton (const CRect& size, IControlListener* listener, int32_t tag)
: CControl (size, listener, tag)
{
}

void COnOffButton::setBitmap (std::shared_ptr<CBitmap> newBitmap)
{
	bitmap = std::move (newBitmap);
	invalid ();
}

void COnOffButton::setOnColor (const CColor& color)
{
	onColor = color;
	invalid ();
}

void COnOffButton::setOffColor (const CColor& color)
{
	offColor = color;
	invalid ();
}

void COnOffButton::setFrameColor (const CColor& color)
{
	frameColor = color;
	invalid ();
}

void COnOffButton::setTitle (const std::string& utf8Title)
{
	title = utf8Title;
	invalid ();
}

void COnOffButton::setFont (const CFontDesc& newFont)
{
	font = newFont;
	invalid ();
}

void COnOffButton::setTextColor (const CColor& color)
{
	textColor = color;
	invalid ();
}

void COnOffButton::setTextColorHighlighted (const CColor& color)
{
	textColorHighlighted = color;
	invalid ();
}

void COnOffButton::draw (CDrawContext* context)
{
	const CRect& size = getViewSize ();
	if (bitmap)
	{
		// The source offset is one view height while on. For example, a 20-unit-tall button draws
		// from y 20 of the bitmap.
		context->drawBitmap (*bitmap, size, CPoint (0., isOn () ? size.getHeight () : 0.));
		return;
	}
	// The corner radius is a quarter of the shorter side; a 40 by 20 box gets 5.
	const CCoord radius = std::min (size.getWidth (), size.getHeight ()) / 4.;
	context->setFillColor (isOn () ? onColor : offColor);
	context->setFrameColor (frameColor);
	context->setLineWidth (1.);
	context->drawRoundRect (size, radius, kDrawFilledAndStroked);
	if (title.empty ())
		return;
	context->setFont (font);
	context->setFontColor (isOn () ? textColorHighlighted : textColor);
	context->drawString (title, size, kCenterText);
}

CMouseEventResult COnOffButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
	// Other buttons go unhandled, so the frame passes them to the parents.
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	beginEdit ();
	// isOn needs a normalised value above 0.5. So a value of 0.5 on 0..1 counts as off and flips
	// to the maximum.
	setValue (isOn () ? getMin () : getMax ());
	valueChanged ();
	endEdit ();
	// The button takes no moves or mouse-up; the flip happens on the press.
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
