/*
 * Formats one line to standard output, adds its newline and flushes, so readers see each event at
 * once.
 */
#include "lineoutput.h"

#include <cstdarg>
#include <cstdio>

namespace kvhost {

void printLine (const char* format, ...)
{
	va_list arguments;
	va_start (arguments, format);
	std::vprintf (format, arguments);
	va_end (arguments);
	std::putchar ('\n');
	std::fflush (stdout);
}

} // namespace kvhost
