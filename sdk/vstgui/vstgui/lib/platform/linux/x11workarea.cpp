#include "vstgui/lib/platform/workarea.h"

#include <X11/Xlib.h>

namespace VSTGUI {

// The screen's size, as without Xinerama: desktops' panels are not known here.
std::optional<CPoint> mainScreenWorkArea ()
{
	Display* display = XOpenDisplay (nullptr);
	if (!display)
		return std::nullopt;
	Screen* screen = DefaultScreenOfDisplay (display);
	const CPoint size (WidthOfScreen (screen), HeightOfScreen (screen));
	XCloseDisplay (display);
	return size;
}

} // namespace VSTGUI
