/*
 * Gives UTF-8 paths to the standard file system and to the platform's own calls, and replaces a
 * file by writing its bytes to a sibling named with kTemporarySuffix, flushing them to the disk
 * and renaming that over the target. Each platform branch defines lastError, writeTemporary and
 * moveOver with the same signatures, so replaceFileAtomically is written once for both. A failing
 * step leaves its words in reason and the temporary file is removed; the target is touched only by
 * the final rename.
 */
#include "presets/fileaccess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

std::filesystem::path fromUtf8 (const std::string& utf8Path)
{
	// u8path reads the string as UTF-8 on both platforms, so on Windows the wide path handed to
	// CreateFileW and MoveFileExW keeps non-ASCII names whole.
	return std::filesystem::u8path (utf8Path);
}

#if defined(_WIN32)
std::string lastError (const char* what)
{
	// Appends the system's error number to the words, so the reason tells both which step failed
	// and how.
	return std::string (what) + " (error " + std::to_string (GetLastError ()) + ")";
}

bool writeTemporary (const std::filesystem::path& path, const std::vector<char>& bytes, std::string& reason)
{
	// Share mode 0 keeps others from opening the temporary file while it is written; CREATE_ALWAYS
	// truncates one left by an earlier attempt.
	HANDLE file = CreateFileW (path.c_str (), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		reason = lastError ("the folder cannot be written to");
		return false;
	}
	DWORD written = 0;
	// A short write fails like a failed call; FlushFileBuffers puts the bytes on the disk before
	// the rename can show them under the target's name.
	const bool ok = WriteFile (file, bytes.data (), static_cast<DWORD> (bytes.size ()), &written, nullptr) &&
	                written == bytes.size () && FlushFileBuffers (file);
	if (!ok)
		reason = lastError ("the file could not be written");
	// The reason is taken before the handle is closed, on both outcomes, so CloseHandle cannot
	// change the error lastError reads.
	CloseHandle (file);
	return ok;
}

bool moveOver (const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
	// MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
	if (MoveFileExW (from.c_str (), to.c_str (), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
		return true;
	reason = lastError ("the file could not be put in place");
	return false;
}
#else
std::string lastError (const char* what)
{
	return std::string (what) + " (" + std::strerror (errno) + ")";
}

bool writeTemporary (const std::filesystem::path& path, const std::vector<char>& bytes, std::string& reason)
{
	// O_TRUNC clears a temporary file left by an earlier attempt; 0644 lets others read the
	// preset.
	const int file = ::open (path.c_str (), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (file < 0)
	{
		reason = lastError ("the folder cannot be written to");
		return false;
	}
	size_t done = 0;
	// write may take fewer bytes than asked, so the loop goes on from done, retries on EINTR and
	// stops at an error or a zero-byte write, which then shows as done short of the size.
	while (done < bytes.size ())
	{
		const ssize_t n = ::write (file, bytes.data () + done, bytes.size () - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		done += static_cast<size_t> (n);
	}
	// fsync puts the contents on the disk before the rename makes the target's name point at them.
	const bool ok = done == bytes.size () && ::fsync (file) == 0;
	if (!ok)
		reason = lastError ("the file could not be written");
	::close (file);
	return ok;
}

bool moveOver (const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
	// rename replaces the target in one step when both names lie on the same file system, which
	// the sibling temporary name ensures.
	if (::rename (from.c_str (), to.c_str ()) == 0)
		return true;
	reason = lastError ("the file could not be put in place");
	return false;
}
#endif

} // namespace

// Order: write and flush the temporary file, run the hook, rename; the hook sees a complete
// temporary file beside the untouched target.
bool replaceFileAtomically (const std::string& utf8Path, const std::vector<char>& bytes, std::string& reason,
                            const std::function<void ()>& betweenWriteAndRename)
{
	const std::filesystem::path target = fromUtf8 (utf8Path);
	std::filesystem::path temporary = target;
	temporary += kTemporarySuffix;
	std::error_code ignored;
	if (!writeTemporary (temporary, bytes, reason))
	{
		std::filesystem::remove (temporary, ignored);
		return false;
	}
	if (betweenWriteAndRename)
		betweenWriteAndRename ();
	if (!moveOver (temporary, target, reason))
	{
		std::filesystem::remove (temporary, ignored);
		return false;
	}
	return true;
}

bool readWholeFile (const std::string& utf8Path, std::size_t maxBytes, std::vector<char>& bytes)
{
	std::ifstream file (fromUtf8 (utf8Path), std::ios::binary);
	if (!file)
		return false;
	// Reading maxBytes + 1 bytes tells a file of exactly maxBytes from a larger one: with maxBytes
	// 65536, a 65536-byte file gives got 65536 and passes, a 70000-byte file gives got 65537 and
	// is refused. An empty file gives an empty vector.
	bytes.assign (maxBytes + 1, '\0');
	file.read (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
	const auto got = static_cast<std::size_t> (file.gcount ());
	// Hitting the end before the buffer is full sets failbit and eofbit, which is the normal case
	// here; only badbit means a read error.
	if (got > maxBytes || file.bad ())
		return false;
	bytes.resize (got);
	return true;
}

bool pathExists (const std::string& utf8Path)
{
	std::error_code error;
	// The error_code overload turns a failure to inspect the path into false instead of an
	// exception.
	return std::filesystem::exists (fromUtf8 (utf8Path), error);
}

bool sameFileName (const std::string& a, const std::string& b)
{
#if defined(_WIN32)
	// Both names are widened from UTF-8 so that the case-ignoring ordinal comparison works on
	// characters, not bytes.
	const std::wstring wideA = fromUtf8 (a).wstring ();
	const std::wstring wideB = fromUtf8 (b).wstring ();
	return CompareStringOrdinal (wideA.c_str (), static_cast<int> (wideA.size ()), wideB.c_str (),
	                             static_cast<int> (wideB.size ()), TRUE) == CSTR_EQUAL;
#else
	return a == b;
#endif
}

bool makeFolders (const std::string& utf8Path)
{
	std::error_code error;
	// create_directories is false when the folder already existed, so its result is not used; the
	// check that follows decides, and is also false when a file of that name stands there.
	std::filesystem::create_directories (fromUtf8 (utf8Path), error);
	return std::filesystem::is_directory (fromUtf8 (utf8Path), error);
}

} // namespace kv
