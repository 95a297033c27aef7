/*
 * Draws a control's value as text on an optional filled and framed background. draw paints the
 * background first, then the text from getDisplayText. That text comes from the installed
 * function, or from a fixed-precision number when the function declines.
 */
#include "vstgui/lib/controls/cparamdisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VSTGUI {

CParamDisplay::CParamDisplay (const CRect& size) : CControl (size) {}

void CParamDisplay::setFont (const CFontDesc& newFont)
{
	font = newFont;
	invalid ();
}

void CParamDisplay::setFontColor (const CColor& color)
{
	fontColor = color;
	invalid ();
}

void CParamDisplay::setBackColor (const CColor& color)
{
	backColor = color;
	invalid ();
}

void CParamDisplay::setFrameColor (const CColor& color)
{
	frameColor = color;
	invalid ();
}

void CParamDisplay::setFrameWidth (CCoord width)
{
	if (std::isfinite (width) && width >= 0.)
		frameWidth = width;
	invalid ();
}

void CParamDisplay::setRoundRectRadius (CCoord radius)
{
	if (std::isfinite (radius) && radius >= 0.)
		roundRectRadius = radius;
	invalid ();
}

void CParamDisplay::setHoriAlign (CHoriTxtAlign align)
{
	horiAlign = align;
	invalid ();
}

void CParamDisplay::setTransparency (bool state)
{
	transparent = state;
	invalid ();
}

void CParamDisplay::setPrecision (int32_t digits)
{
	// Clamped to 0..12 digits, which keeps the number well inside the 64-byte buffer that
	// getDisplayText formats into.
	precision = std::clamp (digits, 0, 12);
	invalid ();
}

void CParamDisplay::setValueToStringFunction (ValueToStringFunction function)
{
	valueToString = std::move (function);
	invalid ();
}

std::string CParamDisplay::getDisplayText ()
{
	std::string text;
	// A function that returns false falls back to the number, even if it wrote into text.
	if (valueToString && valueToString (getValue (), text, this))
		return text;
	char number[64];
	// With precision 2, the value 0.5 becomes "0.50".
	std::snprintf (number, sizeof (number), "%.*f", static_cast<int> (precision), static_cast<double> (getValue ()));
	return number;
}

void CParamDisplay::drawBack (CDrawContext* context)
{
	if (transparent)
		return;
	const CRect& size = getViewSize ();
	// The frame is stroked only when it would show; a zero width or fully transparent frame colour
	// gets a fill only.
	const bool hasFrame = frameWidth > 0. && frameColor.alpha > 0;
	const CDrawStyle style = hasFrame ? kDrawFilledAndStroked : kDrawFilled;
	context->setFillColor (backColor);
	context->setFrameColor (frameColor);
	context->setLineWidth (frameWidth);
	if (roundRectRadius > 0.)
		context->drawRoundRect (size, roundRectRadius, style);
	else
		context->drawRect (size, style);
}

void CParamDisplay::drawText (CDrawContext* context, const std::string& utf8Text)
{
	if (utf8Text.empty ())
		return;
	CRect textRect = getViewSize ();
	// The text keeps one pixel clear of the frame on each side; a transparent display draws no
	// frame, so it gets no margin.
	const CCoord margin = transparent ? 0. : frameWidth + 1.;
	textRect.inset (margin, 0.);
	context->setFont (font);
	context->setFontColor (fontColor);
	context->drawString (utf8Text, textRect, horiAlign);
}

void CParamDisplay::draw (CDrawContext* context)
{
	drawBack (context);
	drawText (context, getDisplayText ());
}

} // namespace VSTGUI
