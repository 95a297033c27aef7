/*
 * Writes each output under its final path plus ".partial-" and the process ID, so two runs writing
 * the same target never share a temporary file. Callers write with writeContents or directly to
 * temporaryPath, then call commit. Destroying the object before a commit deletes the temporary
 * file.
 */
#include "outputfile.h"

#include "commanderror.h"
#include "utf8files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <process.h>
#define kvGetProcessId _getpid
#else
#include <unistd.h>
#define kvGetProcessId getpid
#endif

namespace kvhost {

PendingOutputFile::PendingOutputFile (std::string path)
: finalPath (std::move (path))
, temporary (finalPath + ".partial-" + std::to_string (kvGetProcessId ()))
{
}

PendingOutputFile::~PendingOutputFile ()
{
	if (!committed)
		removeFile (temporary);
}

void PendingOutputFile::commit ()
{
#if defined(_WIN32)
	// Windows does not rename over an existing file.
	removeFile (finalPath);
#endif
	if (!renameFile (temporary, finalPath))
		throw failure ("cannot write " + finalPath + ": " + std::strerror (errno));
	committed = true;
}

void PendingOutputFile::writeContents (const std::vector<char>& bytes)
{
	FILE* file = openFile (temporary, "wb");
	if (!file)
		throw failure ("cannot write " + finalPath + ": " + std::strerror (errno));
	const bool written = std::fwrite (bytes.data (), 1, bytes.size (), file) == bytes.size ();
	const bool closed = std::fclose (file) == 0;
	if (!written || !closed)
		throw failure ("cannot write " + finalPath + ": " + std::strerror (errno));
}

} // namespace kvhost
