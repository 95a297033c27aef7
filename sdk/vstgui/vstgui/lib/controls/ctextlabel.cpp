/*
 * Draws the stored label text over the display's background, and redraws only when the text really
 * changes.
 */
#include "vstgui/lib/controls/ctextlabel.h"

namespace VSTGUI {

CTextLabel::CTextLabel (const CRect& size, const UTF8String& text) : CParamDisplay (size), text (text) {}

void CTextLabel::setText (const UTF8String& newText)
{
	if (newText == text)
		return;
	text = newText;
	invalid ();
}

void CTextLabel::draw (CDrawContext* context)
{
	drawBack (context);
	drawText (context, text.getString ());
}

} // namespace VSTGUI
