/*
 * Measures a monitor's work area through GetMonitorInfoW, and answers the toolkit's main-screen
 * question with the primary monitor's area.
 */
#include "vstgui/lib/platform/win32/win32workarea.h"

#include "vstgui/lib/platform/workarea.h"

namespace VSTGUI {
namespace Win32 {

std::optional<CPoint> monitorWorkArea (HMONITOR monitor)
{
	MONITORINFO info {};
	info.cbSize = sizeof (info);
	if (!monitor || !GetMonitorInfoW (monitor, &info))
		return std::nullopt;
	return CPoint (info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top);
}

} // namespace Win32

std::optional<CPoint> mainScreenWorkArea ()
{
	// The point (0, 0) lies on the primary monitor, and MONITOR_DEFAULTTOPRIMARY falls back to it.
	return Win32::monitorWorkArea (MonitorFromPoint (POINT {0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

} // namespace VSTGUI
