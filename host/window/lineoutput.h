// The window host reports on standard output, one line per event, for people and for the
// processes that drive it.
#pragma once

namespace kvhost {

/** Writes one printf-formatted line and flushes it, so that a reading process sees it now. */
void printLine (const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

} // namespace kvhost
