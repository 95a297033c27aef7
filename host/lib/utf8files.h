// Files and the command line in UTF-8 on every platform. On Windows the narrow C runtime
// functions and argv pass through the ANSI code page, which loses every character outside it
// (a folder named "Jürgen 田中" turns into "J?rgen ??"); there these go through the wide API.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kvhost {

/** The program's arguments after its own name, as UTF-8 (on Windows read again from the wide
    command line). */
std::vector<std::string> utf8Arguments (int argc, char** argv);

/** Lets the console show UTF-8 output as such (Windows); nothing elsewhere. */
void useUtf8Console ();

/** fopen by UTF-8 path. */
std::FILE* openFile (const std::string& utf8Path, const char* mode);
/** remove and rename by UTF-8 paths; true on success (errno set otherwise). */
bool removeFile (const std::string& utf8Path);
bool renameFile (const std::string& from, const std::string& to);

#if defined(_WIN32)
/** A UTF-8 text as the wide text the Windows API takes. */
std::wstring widen (const std::string& utf8);
#endif

} // namespace kvhost
