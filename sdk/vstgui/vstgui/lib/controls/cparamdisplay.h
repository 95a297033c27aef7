// A control that shows its value as text, through a function that turns the value into text.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <functional>
#include <string>

namespace VSTGUI {

class CParamDisplay : public CControl
{
public:
	/** Writes the text for a value; returning false falls back to the plain number. */
	using ValueToStringFunction = std::function<bool (float value, std::string& utf8Text, CParamDisplay* display)>;

	CParamDisplay (const CRect& size);

	void setFont (const CFontDesc& newFont);
	const CFontDesc& getFont () const { return font; }
	void setFontColor (const CColor& color);
	const CColor& getFontColor () const { return fontColor; }
	void setBackColor (const CColor& color);
	const CColor& getBackColor () const { return backColor; }
	void setFrameColor (const CColor& color);
	const CColor& getFrameColor () const { return frameColor; }
	void setFrameWidth (CCoord width);
	void setRoundRectRadius (CCoord radius);
	void setHoriAlign (CHoriTxtAlign align);
	CHoriTxtAlign getHoriAlign () const { return horiAlign; }
	/** A transparent display draws neither background nor frame. */
	void setTransparency (bool state);
	bool getTransparency () const { return transparent; }
	void setPrecision (int32_t digits);

	void setValueToStringFunction (ValueToStringFunction function);
	/** The text the display shows for its present value. */
	std::string getDisplayText ();

	void draw (CDrawContext* context) override;

protected:
	void drawBack (CDrawContext* context);
	void drawText (CDrawContext* context, const std::string& utf8Text);

private:
	CFontDesc font;
	CColor fontColor {kWhiteCColor};
	CColor backColor {kBlackCColor};
	CColor frameColor {kBlackCColor};
	CCoord frameWidth {1.};
	CCoord roundRectRadius {0.};
	CHoriTxtAlign horiAlign {kCenterText};
	bool transparent {false};
	int32_t precision {2};
	ValueToStringFunction valueToString;
};

} // namespace VSTGUI
