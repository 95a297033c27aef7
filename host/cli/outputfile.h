// An output file that appears under its name only when it is complete: it is written under a
// temporary name beside its final place and renamed on commit, so that a command that fails
// half-way leaves no half-written file behind (and an older file of that name untouched).
#pragma once

#include <string>
#include <vector>

namespace kvhost {

class PendingOutputFile
{
public:
	explicit PendingOutputFile (std::string path);
	/** Removes the temporary file unless it was committed. */
	~PendingOutputFile ();

	PendingOutputFile (const PendingOutputFile&) = delete;
	PendingOutputFile& operator= (const PendingOutputFile&) = delete;

	/** Where to write the contents (or use writeContents). */
	const std::string& temporaryPath () const { return temporary; }
	const std::string& path () const { return finalPath; }

	/** Moves the written file to its final name; throws a failure when that is impossible. */
	void commit ();

	/** Writes the whole contents to the temporary file; throws a failure when it cannot. */
	void writeContents (const std::vector<char>& bytes);

private:
	std::string finalPath;
	std::string temporary;
	bool committed = false;
};

} // namespace kvhost
