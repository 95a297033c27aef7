// A progress bar on stderr for long renders: drawn only when stderr is a terminal, redrawn when
// the percentage changes, and erased when the work is done.
#pragma once

#include <cstdint>
#include <string>

namespace kvhost {

class ProgressBar
{
public:
	/** Visible only when wanted and stderr is a terminal. */
	ProgressBar (std::string label, int64_t total, bool wanted);
	~ProgressBar ();

	ProgressBar (const ProgressBar&) = delete;
	ProgressBar& operator= (const ProgressBar&) = delete;

	void update (int64_t done);
	/** Erases the bar. */
	void finish ();

private:
	std::string label;
	int64_t total;
	bool visible;
	int shownPercent = -1;
};

} // namespace kvhost
