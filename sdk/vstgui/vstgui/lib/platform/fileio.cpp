/*
 * Reads and writes whole files by UTF-8 path; each opened file is held by a unique_ptr whose
 * deleter closes it, so every early return closes the file.
 */
#include "vstgui/lib/platform/fileio.h"

#include <cstdio>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace VSTGUI {
namespace {

struct FileCloser
{
	void operator() (FILE* file) const { std::fclose (file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Windows opens UTF-8 names only through the wide-character calls.
FilePtr openFile (const std::string& utf8Path, const char* mode)
{
#if defined(_WIN32)
	auto widen = [] (const std::string& text) {
		// The first call measures the wide length and the second fills a buffer of that size.
		const int length = MultiByteToWideChar (CP_UTF8, 0, text.data (), static_cast<int> (text.size ()),
		                                        nullptr, 0);
		std::wstring wide (static_cast<size_t> (length), L'\0');
		MultiByteToWideChar (CP_UTF8, 0, text.data (), static_cast<int> (text.size ()), wide.data (),
		                     length);
		return wide;
	};
	return FilePtr (_wfopen (widen (utf8Path).c_str (), widen (mode).c_str ()));
#else
	return FilePtr (std::fopen (utf8Path.c_str (), mode));
#endif
}

} // namespace

std::optional<std::vector<uint8_t>> readFile (const std::string& utf8Path, size_t maxBytes)
{
	if (utf8Path.empty ())
		return std::nullopt;
	FilePtr file = openFile (utf8Path, "rb");
	if (!file)
		return std::nullopt;
	std::vector<uint8_t> bytes;
	uint8_t chunk[16384];
	for (;;)
	{
		// fread returns 0 both at end of file and on error; ferror below tells the two apart.
		const size_t got = std::fread (chunk, 1, sizeof (chunk), file.get ());
		if (got == 0)
			break;
		// The limit is checked before appending, so a file of exactly maxBytes passes: with 20000,
		// chunks of 16384 and 3616 fit, and one byte more fails.
		if (bytes.size () + got > maxBytes)
			return std::nullopt;
		bytes.insert (bytes.end (), chunk, chunk + got);
	}
	if (std::ferror (file.get ()))
		return std::nullopt;
	return bytes;
}

bool writeFile (const std::string& utf8Path, const std::vector<uint8_t>& bytes)
{
	FilePtr file = openFile (utf8Path, "wb");
	if (!file)
		return false;
	// An empty vector writes nothing, and "wb" leaves an empty file.
	if (!bytes.empty () && std::fwrite (bytes.data (), 1, bytes.size (), file.get ()) != bytes.size ())
		return false;
	return std::fflush (file.get ()) == 0;
}

} // namespace VSTGUI
