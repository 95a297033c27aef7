#include "editor/zoomsettings.h"

#include "presets/fileaccess.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace kv {
namespace {

// A settings file is a line or two; anything longer is not ours.
constexpr std::size_t kMaxSettingsBytes = 4096;
constexpr const char* kFolder = "kv-quill";
constexpr const char* kFileName = "editor.conf";

int percentOf (double zoom)
{
	return static_cast<int> (std::lround (zoom * 100.0));
}

std::string trimmed (const std::string& text)
{
	const size_t first = text.find_first_not_of (" \t\r");
	if (first == std::string::npos)
		return {};
	return text.substr (first, text.find_last_not_of (" \t\r") - first + 1);
}

} // namespace

double zoomForDpi (double dpi)
{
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
	for (size_t i = 1; i < kZoomFactors.size (); ++i)
		if (std::fabs (kZoomFactors[i] - zoom) < std::fabs (kZoomFactors[nearest] - zoom))
			nearest = i;
	return nearest;
}

std::string zoomSettingsPath (const char* xdgConfigHome, const char* home)
{
	std::string folder;
	if (xdgConfigHome && xdgConfigHome[0] == '/')
		folder = xdgConfigHome;
	else if (home && home[0] == '/')
		folder = std::string (home) + "/.config";
	else
		return {};
	return folder + "/" + kFolder + "/" + kFileName;
}

std::string zoomSettingsPath ()
{
#if defined(_WIN32)
	// The host's content scale is the default of every editor there: nothing is saved.
	return {};
#else
	return zoomSettingsPath (std::getenv ("XDG_CONFIG_HOME"), std::getenv ("HOME"));
#endif
}

std::optional<double> readZoomSetting (const std::string& path)
{
	std::vector<char> file;
	if (path.empty () || !readWholeFile (path, kMaxSettingsBytes, file))
		return std::nullopt;
	const std::string bytes (file.begin (), file.end ());

	std::optional<double> zoom;
	std::istringstream lines (bytes);
	std::string line;
	while (std::getline (lines, line))
	{
		line = trimmed (line);
		if (line.empty () || line[0] == '#')
			continue;
		const std::string key = "zoom=";
		if (line.compare (0, key.size (), key) != 0)
			return std::nullopt;
		const std::string value = trimmed (line.substr (key.size ()));
		std::optional<double> found;
		for (double factor : kZoomFactors)
			if (value == std::to_string (percentOf (factor)))
				found = factor;
		if (!found || zoom)
			return std::nullopt;
		zoom = found;
	}
	return zoom;
}

bool writeZoomSetting (const std::string& path, double zoom)
{
	if (path.empty () || percentOf (kZoomFactors[nearestZoomIndex (zoom)]) != percentOf (zoom))
		return false;
	const std::string folder = std::filesystem::u8path (path).parent_path ().u8string ();
	if (!makeFolders (folder))
		return false;
	const std::string text = "zoom=" + std::to_string (percentOf (zoom)) + "\n";
	std::string reason;
	return replaceFileAtomically (path, std::vector<char> (text.begin (), text.end ()), reason);
}

} // namespace kv
