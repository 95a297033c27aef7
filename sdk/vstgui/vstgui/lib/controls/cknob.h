// A rotary control drawn as vectors: a track arc, a value arc and a pointer.
//
// Mouse: the frame's editor chooses the mode. Circular: the value follows the mouse's angle
// around the centre. Relative circular: turning around the centre moves the value by the angle
// turned. Linear: dragging right or up raises the value, 200 pixels for the whole range. Shift
// divides the relative and linear movements by the zoom factor for fine steps. A double-click
// or a Ctrl-click resets to the default value. The wheel moves by the wheel increment, a tenth
// of it with Shift; so do the arrow keys (up and right raise the value) while the knob is under
// the mouse. A step that cannot move the value (at either end) sends no edit at all.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/vstguieditorinterface.h"

namespace VSTGUI {

class CKnob : public CControl
{
public:
	static constexpr CCoord kLinearRange = 200.;
	/** Shift makes a wheel step (or arrow key) this share of the wheel increment. */
	static constexpr float kFineWheelFactor = 0.1f;

	CKnob (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

	/** Degrees clockwise from three o'clock where the value 0 points, and the sweep to 1. */
	void setStartAngle (double degrees);
	double getStartAngle () const { return startAngle; }
	void setRangeAngle (double degrees);
	double getRangeAngle () const { return rangeAngle; }
	void setZoomFactor (float factor);
	float getZoomFactor () const { return zoomFactor; }
	void setInsetValue (CCoord inset);
	void setHandleLineWidth (CCoord width);
	void setCoronaColor (const CColor& color);
	void setHandleColor (const CColor& color);
	void setTrackColor (const CColor& color);

	/** The angle (degrees) at which the pointer stands for the present value. */
	double valueToAngle (float normalized) const { return startAngle + normalized * rangeAngle; }

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;
	bool onWheel (const CPoint& where, const float& distance, const CButtonState& buttons) override;
	int32_t onKeyDown (VstKeyCode& keyCode) override;

private:
	int32_t currentMode () const;
	double angleAt (const CPoint& where) const;
	float circularValueAt (const CPoint& where) const;
	void restartDrag (const CPoint& where, const CButtonState& buttons);
	void applyValue (float normalized);
	/** Moves by whole wheel steps (a tenth of one when fine) as one edit; false for no step. */
	bool stepBy (float notches, bool fine);

	double startAngle {135.};
	double rangeAngle {270.};
	float zoomFactor {10.f};
	CCoord inset {3.};
	CCoord handleLineWidth {2.};
	CColor coronaColor {240, 160, 40, 255};
	CColor handleColor {255, 255, 255, 255};
	CColor trackColor {70, 70, 70, 255};

	struct Drag
	{
		bool active {false};
		int32_t mode {kCircularMode};
		CPoint anchor;
		float anchorValue {0.f};
		double lastAngle {0.};
		double turned {0.};
		bool fine {false};
	} drag;
};

} // namespace VSTGUI
