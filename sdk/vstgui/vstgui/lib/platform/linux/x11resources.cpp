/*
 * Reads the desktop's Xft.dpi resource. readXftDpi opens a short-lived display connection and
 * passes its resource text to parseXftDpi. parseXftDpi takes the first line that begins with the
 * key and accepts only a positive, finite number with nothing but blanks after it.
 */
#include "vstgui/lib/platform/linux/x11resources.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VSTGUI {
namespace X11 {

std::optional<double> parseXftDpi (const char* resources)
{
	if (!resources)
		return std::nullopt;
	const std::string text (resources);
	const std::string key = "Xft.dpi:";
	size_t start = 0;
	while (start < text.size ())
	{
		const size_t end = std::min (text.find ('\n', start), text.size ());
		const std::string line = text.substr (start, end - start);
		start = end + 1;
		if (line.compare (0, key.size (), key) != 0)
			continue;
		const std::string value = line.substr (key.size ());
		char* parsed = nullptr;
		const double dpi = std::strtod (value.c_str (), &parsed);
		// strtod skips leading blanks, so "Xft.dpi:\t144" gives 144, while a value such as "144x"
		// fails the trailing check below.
		if (parsed == value.c_str ())
			return std::nullopt;
		for (; *parsed; ++parsed)
			if (*parsed != ' ' && *parsed != '\t' && *parsed != '\r')
				return std::nullopt;
		if (!(dpi > 0.) || !std::isfinite (dpi))
			return std::nullopt;
		return dpi;
	}
	return std::nullopt;
}

std::optional<double> readXftDpi ()
{
	Display* display = XOpenDisplay (nullptr);
	if (!display)
		return std::nullopt;
	const std::optional<double> dpi = parseXftDpi (XResourceManagerString (display));
	XCloseDisplay (display);
	return dpi;
}

} // namespace X11
} // namespace VSTGUI
