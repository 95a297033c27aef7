// A button with a title. Kick style: it lights while pressed and tells its listener on release
// inside it (value at maximum during that call, back to minimum after). On-off style: each
// click flips the value, as COnOffButton does. A button that takes no mouse (setMouseEnabled
// false) is drawn greyed.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <string>

namespace VSTGUI {

class CTextButton : public CControl
{
public:
	enum Style
	{
		kKickStyle,
		kOnOffStyle
	};

	CTextButton (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
	             const std::string& title = {}, Style style = kKickStyle);

	void setTitle (const std::string& utf8Title);
	const std::string& getTitle () const { return title; }
	void setStyle (Style newStyle) { style = newStyle; }
	Style getStyle () const { return style; }
	void setFont (const CFontDesc& newFont);
	const CFontDesc& getFont () const { return font; }
	void setTextColor (const CColor& color);
	void setTextColorHighlighted (const CColor& color);
	void setFrameColor (const CColor& color);
	void setHighlightColor (const CColor& color);
	void setRoundRadius (CCoord radius);

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;

private:
	std::string title;
	Style style;
	CFontDesc font;
	CColor textColor {200, 200, 200, 255};
	CColor textColorHighlighted {20, 20, 20, 255};
	CColor frameColor {120, 120, 120, 255};
	CColor highlightColor {240, 160, 40, 255};
	CCoord roundRadius {4.};
};

} // namespace VSTGUI
