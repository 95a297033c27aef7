#include "vstgui/lib/platform/linux/x11events.h"

#include <X11/X.h>

#include <cmath>

namespace VSTGUI {
namespace X11 {
namespace {

// The usual desktop defaults for a double-click.
constexpr uint32_t kDoubleClickMs = 400;
constexpr CCoord kDoubleClickDistance = 4.;

} // namespace

CButtonState buttonStateFromX (unsigned int state)
{
	int32_t flags = 0;
	if (state & Button1Mask)
		flags |= kLButton;
	if (state & Button2Mask)
		flags |= kMButton;
	if (state & Button3Mask)
		flags |= kRButton;
	if (state & ShiftMask)
		flags |= kShift;
	if (state & ControlMask)
		flags |= kControl;
	if (state & Mod1Mask)
		flags |= kAlt;
	return CButtonState (flags);
}

int32_t buttonFromX (unsigned int button)
{
	switch (button)
	{
		case Button1: return kLButton;
		case Button2: return kMButton;
		case Button3: return kRButton;
		default: return 0;
	}
}

float wheelFromX (unsigned int button)
{
	if (button == Button4)
		return 1.f;
	if (button == Button5)
		return -1.f;
	return 0.f;
}

bool ClickCounter::isDoubleClick (unsigned int button, unsigned long timeMs, const CPoint& where)
{
	// Server time is 32 bits and wraps after 49 days; unsigned 32-bit subtraction keeps the
	// interval right across the wrap.
	const auto interval = static_cast<uint32_t> (timeMs - lastTime);
	const bool doubleClick = lastButton == button && interval <= kDoubleClickMs &&
	                         std::abs (where.x - lastWhere.x) <= kDoubleClickDistance &&
	                         std::abs (where.y - lastWhere.y) <= kDoubleClickDistance;
	// A third click starts afresh instead of making a second double-click.
	lastButton = doubleClick ? 0 : button;
	lastTime = timeMs;
	lastWhere = where;
	return doubleClick;
}

} // namespace X11
} // namespace VSTGUI
