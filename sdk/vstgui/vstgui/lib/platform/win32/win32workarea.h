// The work area of a monitor: the screen less the task bar and docked bars.
#pragma once

#include "vstgui/lib/cpoint.h"

#include <optional>

#include <windows.h>

namespace VSTGUI {
namespace Win32 {

/** Its size in pixels; empty for no monitor. */
std::optional<CPoint> monitorWorkArea (HMONITOR monitor);

} // namespace Win32
} // namespace VSTGUI
