// A switch: each click flips the value between minimum and maximum. With a bitmap it shows the
// bitmap's upper half while off and its lower half while on; otherwise a rounded box that is
// filled while on, with its title (if any) centred in it.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <memory>
#include <string>

namespace VSTGUI {

class COnOffButton : public CControl
{
public:
	COnOffButton (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

	bool isOn () const { return getValueNormalized () > 0.5f; }
	void setBitmap (std::shared_ptr<CBitmap> bitmap);
	const std::shared_ptr<CBitmap>& getBitmap () const { return bitmap; }
	void setOnColor (const CColor& color);
	void setOffColor (const CColor& color);
	void setFrameColor (const CColor& color);
	void setTitle (const std::string& utf8Title);
	const std::string& getTitle () const { return title; }
	void setFont (const CFontDesc& newFont);
	const CFontDesc& getFont () const { return font; }
	/** The title's colour while off and while on. */
	void setTextColor (const CColor& color);
	void setTextColorHighlighted (const CColor& color);

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;

private:
	std::shared_ptr<CBitmap> bitmap;
	CColor onColor {240, 160, 40, 255};
	CColor offColor {40, 40, 40, 255};
	CColor frameColor {160, 160, 160, 255};
	std::string title;
	CFontDesc font;
	CColor textColor {200, 200, 200, 255};
	CColor textColorHighlighted {20, 20, 20, 255};
};

} // namespace VSTGUI
