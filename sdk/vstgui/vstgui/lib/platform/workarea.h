// The part of a screen that windows may cover: what an editor's window must fit into.
#pragma once

#include "vstgui/lib/cpoint.h"

#include <optional>

namespace VSTGUI {

/** The size in pixels of the main screen's work area, for a window yet to be shown: on Windows
    the primary monitor's work area (the screen less the task bar), on X11 the size of the
    display's default screen. Empty when no screen can be asked. */
std::optional<CPoint> mainScreenWorkArea ();

} // namespace VSTGUI
