// The X server's resource database as desktops set it (xrdb): the font resolution that stands
// for the user's display scale.
#pragma once

#include <optional>

namespace VSTGUI {
namespace X11 {

/** The value of "Xft.dpi" in a resource database text ("Xft.dpi:\t144\n..."); empty when it
    is missing or no positive number. */
std::optional<double> parseXftDpi (const char* resources);

/** Xft.dpi of the display in $DISPLAY; empty without a display or without the resource. */
std::optional<double> readXftDpi ();

} // namespace X11
} // namespace VSTGUI
