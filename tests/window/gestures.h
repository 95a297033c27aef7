// Mouse gestures on one point of the editor, played twice: on the screen with xdotool, and
// straight into a headless frame, which tells what the window should have made of them.
#pragma once

#include "vstgui/lib/cframe.h"

#include <string>
#include <vector>

namespace kvtest {

struct GestureStep
{
	enum Kind
	{
		press,        // left button down
		moveTo,       // with the button held
		release,      // left button up
		doubleClick,  // two clicks in quick succession
		wheelUp,      // one notch
	};
	Kind kind;
	int dy;      // vertical offset from the gesture's point, in frame pixels
	int dx = 0;  // horizontal offset of this step, added to the gesture's
};

struct Gesture
{
	std::string name;
	int dx;      // horizontal offset from the gesture's point, in frame pixels
	bool shift;  // Shift held throughout
	std::vector<GestureStep> steps;
};

/** Where a frame point lies on the screen, and back: the window's origin and content scale. */
struct ScreenMapping
{
	int left {0};
	int top {0};
	double scale {1.};

	/** The screen pixel under a frame point. */
	void toScreen (const VSTGUI::CPoint& framePoint, int& x, int& y) const;
	/** The frame point that a window reports for a screen pixel. */
	VSTGUI::CPoint toFrame (int x, int y) const;
};

/** The xdotool command line that performs the gesture at a frame point. */
std::string xdotoolCommand (const Gesture& gesture, const VSTGUI::CPoint& at, const ScreenMapping& screen);
/** Feeds the frame the events that the window should see for the gesture. */
void replay (const Gesture& gesture, const VSTGUI::CPoint& at, const ScreenMapping& screen, VSTGUI::CFrame& frame);

} // namespace kvtest
