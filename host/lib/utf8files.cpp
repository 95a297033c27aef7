/*
 * Gives files and arguments UTF-8 paths on every platform. On Windows UTF-8 is widened with
 * MultiByteToWideChar and passed to the wide runtime and API functions, and arguments are read
 * again from the wide command line; elsewhere the narrow functions take the UTF-8 text unchanged.
 */
#include "utf8files.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace kvhost {

#if defined(_WIN32)

std::wstring widen (const std::string& utf8)
{
	// With -1 the input counts its terminator and so does the returned length, so the string holds
	// length - 1 characters; a length of 0, on failure, gives an empty string.
	const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.c_str (), -1, nullptr, 0);
	std::wstring wide (static_cast<size_t> (length > 0 ? length - 1 : 0), L'\0');
	// An empty input has length 1 and needs no second call.
	if (length > 1)
		MultiByteToWideChar (CP_UTF8, 0, utf8.c_str (), -1, wide.data (), length);
	return wide;
}

namespace {

std::string narrow (const wchar_t* wide)
{
	const int length = WideCharToMultiByte (CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
	std::string utf8 (static_cast<size_t> (length > 0 ? length - 1 : 0), '\0');
	if (length > 1)
		WideCharToMultiByte (CP_UTF8, 0, wide, -1, utf8.data (), length, nullptr, nullptr);
	return utf8;
}

} // namespace

std::vector<std::string> utf8Arguments (int, char**)
{
	int count = 0;
	// argc and argv are ignored here. Index 0, the program's own name, is skipped; a failed call
	// leaves wide null and the result empty.
	wchar_t** wide = CommandLineToArgvW (GetCommandLineW (), &count);
	std::vector<std::string> arguments;
	for (int i = 1; wide && i < count; ++i)
		arguments.push_back (narrow (wide[i]));
	// CommandLineToArgvW allocates the array as one block that LocalFree releases.
	LocalFree (wide);
	return arguments;
}

void useUtf8Console ()
{
	SetConsoleOutputCP (CP_UTF8);
}

std::FILE* openFile (const std::string& utf8Path, const char* mode)
{
	// The mode is widened too, since _wfopen takes a wide mode.
	return _wfopen (widen (utf8Path).c_str (), widen (mode).c_str ());
}

bool removeFile (const std::string& utf8Path)
{
	return _wremove (widen (utf8Path).c_str ()) == 0;
}

bool renameFile (const std::string& from, const std::string& to)
{
	return _wrename (widen (from).c_str (), widen (to).c_str ()) == 0;
}

#else

std::vector<std::string> utf8Arguments (int argc, char** argv)
{
	// With argc 0 both ends are argv, so the result is empty.
	return std::vector<std::string> (argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useUtf8Console ()
{
}

std::FILE* openFile (const std::string& utf8Path, const char* mode)
{
	return std::fopen (utf8Path.c_str (), mode);
}

bool removeFile (const std::string& utf8Path)
{
	return std::remove (utf8Path.c_str ()) == 0;
}

bool renameFile (const std::string& from, const std::string& to)
{
	return std::rename (from.c_str (), to.c_str ()) == 0;
}

#endif

} // namespace kvhost
