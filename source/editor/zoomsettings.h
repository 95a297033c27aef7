// The editor's zoom: the factors offered and, on Linux, where hosts give no content scale, the
// default from the display's Xft.dpi and the user's choice, the "zoom=150" entry of the editor's
// settings file (editorsettings.h). An editor-only setting: no parameter, no state.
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

/** The zoom saved in the settings file: empty when the file is missing, unreadable, too long
    or holds no single "zoom=" line with one of the offered percentages. */
std::optional<double> readZoomSetting (const std::string& path);
/** Saves the zoom (one of the offered factors) with the file's other settings as they are.
    False when it could not be written. */
bool writeZoomSetting (const std::string& path, double zoom);

} // namespace kv
