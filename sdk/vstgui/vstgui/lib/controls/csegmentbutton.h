// A row of named segments of which one is selected; a click selects another. The value runs
// from 0 for the first segment to 1 for the last, in equal steps.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <string>
#include <vector>

namespace VSTGUI {

class CSegmentButton : public CControl
{
public:
	explicit CSegmentButton (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

	void setSegmentNames (std::vector<std::string> names);
	const std::vector<std::string>& getSegmentNames () const { return names; }
	/** The selected segment, or -1 without segments. */
	int32_t getSelectedSegment () const;
	/** Selects a segment without telling the listeners; out of range is ignored. */
	void setSelectedSegment (int32_t index);

	void setFont (const CFontDesc& newFont);
	const CFontDesc& getFont () const { return font; }
	void setTextColor (const CColor& color);
	void setTextColorHighlighted (const CColor& color);
	void setFrameColor (const CColor& color);
	void setHighlightColor (const CColor& color);
	void setRoundRadius (CCoord radius);

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;

private:
	CRect segmentRect (size_t index) const;

	std::vector<std::string> names;
	CFontDesc font;
	CColor textColor {200, 200, 200, 255};
	CColor textColorHighlighted {20, 20, 20, 255};
	CColor frameColor {90, 90, 90, 255};
	CColor highlightColor {240, 160, 40, 255};
	CCoord roundRadius {4.};
};

} // namespace VSTGUI
