// A display that shows a fixed UTF-8 text instead of its value.
#pragma once

#include "vstgui/lib/controls/cparamdisplay.h"
#include "vstgui/lib/cstring.h"

namespace VSTGUI {

class CTextLabel : public CParamDisplay
{
public:
	CTextLabel (const CRect& size, const UTF8String& text = {});

	void setText (const UTF8String& text);
	const UTF8String& getText () const { return text; }

	void draw (CDrawContext* context) override;

private:
	UTF8String text;
};

} // namespace VSTGUI
