/*
 * Plays one gesture two ways. xdotoolCommand builds a single xdotool command line that moves the
 * real pointer, and replay sends the same steps straight into a CFrame. Both place each step
 * through toScreen. replay then maps the point back through toFrame, so the frame gets the rounded
 * position the window would report.
 */
#include "gestures.h"

#include <cmath>

namespace kvtest {

using namespace VSTGUI;

void ScreenMapping::toScreen (const CPoint& framePoint, int& x, int& y) const
{
	// With left 100, scale 2 and x 10.3, the result is 100 + 21 = 121, which toFrame turns back
	// into 10.5.
	x = left + static_cast<int> (std::lround (framePoint.x * scale));
	y = top + static_cast<int> (std::lround (framePoint.y * scale));
}

CPoint ScreenMapping::toFrame (int x, int y) const
{
	return CPoint ((x - left) / scale, (y - top) / scale);
}

std::string xdotoolCommand (const Gesture& gesture, const CPoint& at, const ScreenMapping& screen)
{
	std::string command = "xdotool";
	// Shift goes down before the first step and up after the last.
	if (gesture.shift)
		command += " keydown shift";
	for (const GestureStep& step : gesture.steps)
	{
		int x = 0;
		int y = 0;
		// The step's dx adds to the gesture's dx, while dy comes from the step alone.
		screen.toScreen (CPoint (at.x + gesture.dx + step.dx, at.y + step.dy), x, y);
		command += " mousemove " + std::to_string (x) + " " + std::to_string (y);
		switch (step.kind)
		{
			case GestureStep::press: command += " mousedown 1"; break;
			case GestureStep::moveTo: break;
			case GestureStep::release: command += " mouseup 1"; break;
			case GestureStep::doubleClick: command += " click --repeat 2 --delay 60 1"; break;
			// In X, button 4 is one notch of the wheel upward.
			case GestureStep::wheelUp: command += " click 4"; break;
		}
	}
	if (gesture.shift)
		command += " keyup shift";
	return command;
}

void replay (const Gesture& gesture, const CPoint& at, const ScreenMapping& screen, CFrame& frame)
{
	const int32_t modifiers = gesture.shift ? kShift : 0;
	bool buttonDown = false;
	for (const GestureStep& step : gesture.steps)
	{
		int x = 0;
		int y = 0;
		screen.toScreen (CPoint (at.x + gesture.dx + step.dx, at.y + step.dy), x, y);
		CPoint where = screen.toFrame (x, y);
		const CButtonState held (kLButton | modifiers);
		// xdotool moves the pointer before every step: with no button held, the view under it
		// sees a hover move.
		if (!buttonDown)
			frame.onMouseMoved (where, CButtonState (modifiers));
		// The button stays held only from a press through the moveTo steps that follow it; any
		// other step clears it.
		buttonDown = step.kind == GestureStep::press || (buttonDown && step.kind == GestureStep::moveTo);
		switch (step.kind)
		{
			case GestureStep::press: frame.onMouseDown (where, held); break;
			case GestureStep::moveTo: frame.onMouseMoved (where, held); break;
			case GestureStep::release: frame.onMouseUp (where, held); break;
			case GestureStep::doubleClick:
				frame.onMouseDown (where, held);
				frame.onMouseUp (where, held);
				// Only the second press carries kDoubleClick.
				frame.onMouseDown (where, CButtonState (kLButton | modifiers | kDoubleClick));
				frame.onMouseUp (where, held);
				break;
			case GestureStep::wheelUp: frame.onWheel (where, 1.f, CButtonState (modifiers)); break;
		}
	}
}

} // namespace kvtest
