/*
 * Draws a row of equal-width named segments and lets a click pick one. The selection is not stored
 * on its own: it is read from and written to the control's normalized value, spread evenly over
 * the segment indices. Setting the value from outside therefore moves the highlight too.
 */
#include "vstgui/lib/controls/csegmentbutton.h"

#include "vstgui/lib/cdrawcontext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CSegmentButton::CSegmentButton (const CRect& size, IControlListener* listener, int32_t tag)
: CControl (size, listener, tag)
{
}

void CSegmentButton::setSegmentNames (std::vector<std::string> newNames)
{
	names = std::move (newNames);
	invalid ();
}

int32_t CSegmentButton::getSelectedSegment () const
{
	if (names.empty ())
		return -1;
	// Rounds to the nearest segment: with 4 names a value of 0.5 gives 1.5, which lround makes 2.
	return static_cast<int32_t> (std::lround (getValueNormalized () * static_cast<float> (names.size () - 1)));
}

void CSegmentButton::setSelectedSegment (int32_t index)
{
	// An out-of-range index leaves the value unchanged.
	if (index < 0 || static_cast<size_t> (index) >= names.size ())
		return;
	// With a single name there is no step to divide by, so the value is 0.
	setValueNormalized (names.size () > 1 ? static_cast<float> (index) / static_cast<float> (names.size () - 1) : 0.f);
}

void CSegmentButton::setFont (const CFontDesc& newFont)
{
	font = newFont;
	invalid ();
}

void CSegmentButton::setTextColor (const CColor& color)
{
	textColor = color;
	invalid ();
}

void CSegmentButton::setTextColorHighlighted (const CColor& color)
{
	textColorHighlighted = color;
	invalid ();
}

void CSegmentButton::setFrameColor (const CColor& color)
{
	frameColor = color;
	invalid ();
}

void CSegmentButton::setHighlightColor (const CColor& color)
{
	highlightColor = color;
	invalid ();
}

void CSegmentButton::setRoundRadius (CCoord radius)
{
	if (std::isfinite (radius) && radius >= 0.)
		roundRadius = radius;
	invalid ();
}

CRect CSegmentButton::segmentRect (size_t index) const
{
	const CRect& size = getViewSize ();
	// The divisor is at least 1, so an empty name list never divides by zero.
	const CCoord width = size.getWidth () / static_cast<CCoord> (std::max<size_t> (1, names.size ()));
	return CRect (size.left + width * static_cast<CCoord> (index), size.top,
	              size.left + width * static_cast<CCoord> (index + 1), size.bottom);
}

void CSegmentButton::draw (CDrawContext* context)
{
	const int32_t selected = getSelectedSegment ();
	context->setLineWidth (1.);
	context->setFrameColor (frameColor);
	context->drawRoundRect (getViewSize (), roundRadius, kDrawStroked);
	context->setFont (font);
	for (size_t i = 0; i < names.size (); ++i)
	{
		CRect area = segmentRect (i);
		const bool isSelected = static_cast<int32_t> (i) == selected;
		if (isSelected)
		{
			context->setFillColor (highlightColor);
			CRect inner = area;
			// Inset by one pixel, with the radius one smaller, so the fill sits inside the
			// outline.
			inner.inset (1., 1.);
			context->drawRoundRect (inner, std::max (0., roundRadius - 1.), kDrawFilled);
		}
		context->setFontColor (isSelected ? textColorHighlighted : textColor);
		context->drawString (names[i], area, kCenterText);
	}
}

CMouseEventResult CSegmentButton::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton () || names.empty ())
		return kMouseEventNotHandled;
	for (size_t i = 0; i < names.size (); ++i)
	{
		// A click on the segment already selected sends nothing, and so does a click outside every
		// segment; the press is still reported as handled.
		if (!segmentRect (i).pointInside (where) || static_cast<int32_t> (i) == getSelectedSegment ())
			continue;
		// Begin, change and end form one edit per click.
		beginEdit ();
		setSelectedSegment (static_cast<int32_t> (i));
		valueChanged ();
		endEdit ();
		break;
	}
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
