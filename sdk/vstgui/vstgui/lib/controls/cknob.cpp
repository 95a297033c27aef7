/*
 * Draws a rotary knob as a track arc, a value arc and a pointer, and turns mouse drags, wheel
 * steps and arrow keys into normalized values. A press in onMouseDown stores the frame's knob mode
 * in the drag state. That state steers every onMouseMoved until onMouseUp or onMouseCancel clears
 * it, and one begin/end edit pair brackets the whole gesture. Wheel and key input go through
 * stepBy, one short edit per step. Every value change passes through applyValue, which clamps to
 * 0..1 and calls valueChanged only when the value really moved.
 */
#include "vstgui/lib/controls/cknob.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The shortest turn from one angle to another, in (-180, 180].
double angleDifference (double from, double to)
{
	// fmod keeps the sign of its first argument, so delta lies in (-360, 360) before folding. From
	// 170 to -170 gives -340, which becomes +20: a short turn across the ±180 seam of atan2.
	double delta = std::fmod (to - from, 360.);
	if (delta > 180.)
		delta -= 360.;
	else if (delta <= -180.)
		delta += 360.;
	return delta;
}

} // namespace

CKnob::CKnob (const CRect& size, IControlListener* listener, int32_t tag) : CControl (size, listener, tag) {}

void CKnob::setStartAngle (double degrees)
{
	if (std::isfinite (degrees))
		startAngle = degrees;
	invalid ();
}

void CKnob::setRangeAngle (double degrees)
{
	// A range outside (0, 360] is ignored and the old one kept; zero would divide by zero in
	// circularValueAt and the relative mode.
	if (std::isfinite (degrees) && degrees > 0. && degrees <= 360.)
		rangeAngle = degrees;
	invalid ();
}

void CKnob::setZoomFactor (float factor)
{
	// The fine scale is 1 / zoomFactor, so a factor below 1 would make fine moves faster than
	// normal; such factors are ignored.
	if (std::isfinite (factor) && factor >= 1.f)
		zoomFactor = factor;
}

void CKnob::setInsetValue (CCoord newInset)
{
	if (std::isfinite (newInset) && newInset >= 0.)
		inset = newInset;
	invalid ();
}

void CKnob::setHandleLineWidth (CCoord width)
{
	if (std::isfinite (width) && width >= 0.)
		handleLineWidth = width;
	invalid ();
}

void CKnob::setCoronaColor (const CColor& color)
{
	coronaColor = color;
	invalid ();
}

void CKnob::setHandleColor (const CColor& color)
{
	handleColor = color;
	invalid ();
}

void CKnob::setTrackColor (const CColor& color)
{
	trackColor = color;
	invalid ();
}

void CKnob::draw (CDrawContext* context)
{
	CRect circle = getViewSize ();
	const CCoord side = std::min (circle.getWidth (), circle.getHeight ());
	const CPoint centre = circle.getCenter ();
	// A square of the shorter side around the centre keeps the ring round in a view that is not
	// square.
	circle = CRect (centre.x - side / 2., centre.y - side / 2., centre.x + side / 2., centre.y + side / 2.);
	circle.inset (inset, inset);
	if (circle.isEmpty ())
		return;
	// Ring thickness scales with size but never drops below 2; a 40-pixel side gives 4.
	const CCoord ringWidth = std::max (2., side / 10.);
	const double valueAngle = valueToAngle (getValueNormalized ());

	context->setLineWidth (ringWidth);
	context->setFrameColor (trackColor);
	context->drawArc (circle, startAngle, startAngle + rangeAngle, kDrawStroked);
	// At zero the value arc would span no angle, so only the track is drawn.
	if (getValueNormalized () > 0.f)
	{
		context->setFrameColor (coronaColor);
		context->drawArc (circle, startAngle, valueAngle, kDrawStroked);
	}

	// The pointer runs from near the centre to the ring.
	const double radians = valueAngle * kPi / 180.;
	// The pointer stops one and a half ring widths inside the circle's edge. With side 40 and
	// inset 3 the circle is 34 wide, so outer is 17 - 6 = 11 and innerLength 3.3.
	const CCoord outer = circle.getWidth () / 2. - ringWidth * 1.5;
	const CCoord innerLength = outer * 0.3;
	const CPoint direction (std::cos (radians), std::sin (radians));
	context->setLineWidth (handleLineWidth);
	context->setFrameColor (handleColor);
	context->drawLine ({centre.x + direction.x * innerLength, centre.y + direction.y * innerLength},
	                   {centre.x + direction.x * outer, centre.y + direction.y * outer});
}

int32_t CKnob::currentMode () const
{
	const CFrame* frame = getFrame ();
	// Without a frame the knob uses circular mode.
	return frame ? frame->getKnobMode () : kCircularMode;
}

double CKnob::angleAt (const CPoint& where) const
{
	const CPoint centre = getViewSize ().getCenter ();
	// View y grows downward, so atan2 gives angles that grow clockwise from three o'clock, the
	// same convention as startAngle.
	return std::atan2 (where.y - centre.y, where.x - centre.x) * 180. / kPi;
}

float CKnob::circularValueAt (const CPoint& where) const
{
	// The inner fmod may be negative, so 360 is added and the result folded again into [0, 360).
	// With start 135 and range 270, a mouse at 60° gives offset 285, 15 degrees past the end, so
	// 1. At 120° the offset is 345, nearer the start, so 0.
	const double offset = std::fmod (std::fmod (angleAt (where) - startAngle, 360.) + 360., 360.);
	if (offset <= rangeAngle)
		return static_cast<float> (offset / rangeAngle);
	// In the gap below the start and above the end: the nearer end wins.
	return offset - rangeAngle < (360. - rangeAngle) / 2. ? 1.f : 0.f;
}

void CKnob::restartDrag (const CPoint& where, const CButtonState& buttons)
{
	// Linear and relative moves are measured from this anchor and value, so resetting them lets a
	// Shift change continue without a jump.
	drag.anchor = where;
	drag.anchorValue = getValueNormalized ();
	drag.lastAngle = angleAt (where);
	drag.turned = 0.;
	drag.fine = (buttons.getModifierState () & kShift) != 0;
}

void CKnob::applyValue (float normalized)
{
	const float before = getValue ();
	setValueNormalized (std::clamp (normalized, 0.f, 1.f));
	// valueChanged fires only when getValue differs from before, so moves clamped at either end
	// notify nobody.
	if (getValue () != before)
		valueChanged ();
}

CMouseEventResult CKnob::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	// A click that checkDefaultValue takes (the reset click) starts no drag and opens no edit
	// here.
	if (checkDefaultValue (buttons))
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	beginEdit ();
	drag.active = true;
	// The mode is read once per press, so a frame mode change takes effect at the next press.
	drag.mode = currentMode ();
	restartDrag (where, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!drag.active)
		return kMouseEventNotHandled;
	// Pressing or releasing Shift mid-drag continues from where the knob stands.
	if (((buttons.getModifierState () & kShift) != 0) != drag.fine)
		restartDrag (where, buttons);
	// With the default zoom factor 10, fine moves go a tenth as far. Circular mode ignores the
	// scale because it follows the absolute angle.
	const float scale = drag.fine ? 1.f / zoomFactor : 1.f;
	switch (drag.mode)
	{
		case kLinearMode:
		{
			// Moving right adds and moving up adds, since y grows downward. 50 pixels right and 50
			// up give 100, half of kLinearRange, so the value rises by 0.5.
			const CCoord moved = (where.x - drag.anchor.x) - (where.y - drag.anchor.y);
			applyValue (drag.anchorValue + static_cast<float> (moved / kLinearRange) * scale);
			break;
		}
		case kRelativCircularMode:
		{
			const double angle = angleAt (where);
			// Summing short differences, rather than using the absolute angle, lets several turns
			// add up; 27 degrees with a 270 range adds 0.1.
			drag.turned += angleDifference (drag.lastAngle, angle);
			drag.lastAngle = angle;
			applyValue (drag.anchorValue + static_cast<float> (drag.turned / rangeAngle) * scale);
			break;
		}
		default:
			applyValue (circularValueAt (where));
			break;
	}
	return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp (CPoint&, const CButtonState&)
{
	if (!drag.active)
		return kMouseEventNotHandled;
	drag.active = false;
	endEdit ();
	return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseCancel ()
{
	if (!drag.active)
		return kMouseEventNotHandled;
	drag.active = false;
	// Restores drag.anchorValue, which is the value at the press or at the last Shift change, and
	// closes the edit opened in onMouseDown.
	applyValue (drag.anchorValue);
	endEdit ();
	return kMouseEventHandled;
}

bool CKnob::stepBy (float notches, bool fine)
{
	if (!std::isfinite (notches) || notches == 0.f)
		return false;
	// With a wheel increment of 0.1, a fine step moves 0.01 per notch.
	const float step = getWheelInc () * (fine ? kFineWheelFactor : 1.f);
	const float after = std::clamp (getValueNormalized () + notches * step, 0.f, 1.f);
	// At either end nothing can move: then no gesture at all reaches the listeners.
	if (getMin () + after * getRange () == getValue ())
		return true;
	// Each step gets its own begin/end pair, so every notch reaches the listeners as one separate
	// edit.
	beginEdit ();
	applyValue (after);
	endEdit ();
	return true;
}

bool CKnob::onWheel (const CPoint&, const float& distance, const CButtonState& buttons)
{
	return stepBy (distance, (buttons.getModifierState () & kShift) != 0);
}

int32_t CKnob::onKeyDown (VstKeyCode& keyCode)
{
	// Only a bare arrow or Shift+arrow is taken; a typed character or any other modifier returns
	// -1 so the key is left to others.
	if (keyCode.character != 0 || (keyCode.modifier & ~MODIFIER_SHIFT) != 0)
		return -1;
	float notches = 0.f;
	if (keyCode.virt == VKEY_UP || keyCode.virt == VKEY_RIGHT)
		notches = 1.f;
	else if (keyCode.virt == VKEY_DOWN || keyCode.virt == VKEY_LEFT)
		notches = -1.f;
	else
		return -1;
	stepBy (notches, (keyCode.modifier & MODIFIER_SHIFT) != 0);
	// Returns 1 even at either end, where stepBy moved nothing, so the arrow key still counts as
	// used.
	return 1;
}

} // namespace VSTGUI
