/*
 * Maps a display's DPI to a default zoom and finds the offered factor closest to a zoom. It also
 * reads or writes the zoom entry through the editor settings file.
 */
#include "editor/zoomsettings.h"

#include "editor/editorsettings.h"

#include <cmath>

namespace kv {

double zoomForDpi (double dpi)
{
	// The negated test also rejects NaN, which fails every comparison.
	if (!(dpi > 0.0) || !std::isfinite (dpi))
		return 1.0;
	if (dpi >= 192.0)
		return 2.0;
	if (dpi >= 144.0)
		return 1.5;
	if (dpi >= 120.0)
		return 1.25;
	return 1.0;
}

size_t nearestZoomIndex (double zoom)
{
	size_t nearest = 0;
	// The strict test keeps the lower index on a tie. For example, 1.125 is as near 1.0 as 1.25,
	// so it gives index 0.
	for (size_t i = 1; i < kZoomFactors.size (); ++i)
		if (std::fabs (kZoomFactors[i] - zoom) < std::fabs (kZoomFactors[nearest] - zoom))
			nearest = i;
	return nearest;
}

std::optional<double> readZoomSetting (const std::string& path)
{
	return readEditorSettings (path).zoom;
}

bool writeZoomSetting (const std::string& path, double zoom)
{
	// The whole file is read first so that writing the zoom keeps the other settings.
	EditorSettings settings = readEditorSettings (path);
	settings.zoom = zoom;
	return writeEditorSettings (path, settings);
}

} // namespace kv
