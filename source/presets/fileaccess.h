// Files by UTF-8 path on both platforms. Replacing a file is one step: the bytes go to a
// temporary file in the same folder, flushed to the disk, which is then renamed over the target
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows, rename on Linux). A crash leaves the
// old file or the new one, never a part.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv {

/** The temporary name's suffix; folder listings skip such files. */
constexpr const char* kTemporarySuffix = ".kvtmp";

bool replaceFileAtomically (const std::string& utf8Path, const std::vector<char>& bytes, std::string& reason,
                            const std::function<void ()>& betweenWriteAndRename = {});

/** Reads a whole file of at most maxBytes; false when it cannot be read or is larger. */
bool readWholeFile (const std::string& utf8Path, std::size_t maxBytes, std::vector<char>& bytes);

/** True when a file or folder exists at the path. */
bool pathExists (const std::string& utf8Path);

/** True when the file system takes the two file names (UTF-8) for the same file: on Windows
    regardless of case, by the system's own ordinal comparison; elsewhere byte for byte. */
bool sameFileName (const std::string& a, const std::string& b);

/** Makes the folder and those above it that are missing; false when it is not there after. */
bool makeFolders (const std::string& utf8Path);

} // namespace kv
