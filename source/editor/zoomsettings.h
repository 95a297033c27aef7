// The editor's zoom: the factors offered and, on Linux, where hosts give no content scale, the
// default from the display's Xft.dpi and the user's choice in a small settings file,
// $XDG_CONFIG_HOME/kv-quill/editor.conf (or ~/.config/kv-quill/editor.conf) holding "zoom=150".
// An editor-only setting: no parameter, no state.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace kv {

constexpr std::array<double, 4> kZoomFactors {1.0, 1.25, 1.5, 2.0};

/** The zoom for a display's dots per inch: 100 % up to 119, 125 % from 120, 150 % from 144,
    200 % from 192; 100 % for anything that is no positive number. */
double zoomForDpi (double dpi);

/** The index in kZoomFactors of the factor nearest to zoom. */
size_t nearestZoomIndex (double zoom);

/** The settings file for the given environment values (either may be null); an
    XDG_CONFIG_HOME that is not an absolute path is ignored, as the XDG rules say. Empty when
    neither gives a place. */
std::string zoomSettingsPath (const char* xdgConfigHome, const char* home);
/** The same for this process's environment; empty on Windows, where nothing is saved. */
std::string zoomSettingsPath ();

/** The zoom saved in the file: empty when the file is missing, unreadable, too long or holds
    anything but a "zoom=" line with one of the offered percentages. */
std::optional<double> readZoomSetting (const std::string& path);
/** Saves the zoom (one of the offered factors), making the folder when needed; the file is
    replaced whole, so a reader never sees half of it. False when it could not be written. */
bool writeZoomSetting (const std::string& path, double zoom);

} // namespace kv
