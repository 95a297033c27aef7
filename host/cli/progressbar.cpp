/*
 * Draws the bar by rewriting one stderr line after a carriage return. Visibility is decided once,
 * in the constructor, and finish clears it. The destructor also calls finish, so the line is
 * erased at most once.
 */
#include "progressbar.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define kvIsTerminal _isatty
#define kvFileNumber _fileno
#else
#include <unistd.h>
#define kvIsTerminal isatty
#define kvFileNumber fileno
#endif

namespace kvhost {

namespace {

constexpr int kBarWidth = 40;

} // namespace

// total > 0 is part of visibility because update divides by total.
ProgressBar::ProgressBar (std::string label, int64_t total, bool wanted)
: label (std::move (label)), total (total), visible (wanted && total > 0 && kvIsTerminal (kvFileNumber (stderr)))
{
}

ProgressBar::~ProgressBar ()
{
	finish ();
}

void ProgressBar::update (int64_t done)
{
	if (!visible)
		return;
	// For example, done 250 of total 1000 gives 25 percent and fills 25 * 40 / 100 = 10 of the 40
	// cells.
	const int percent = static_cast<int> (done * 100 / total);
	// Redrawing only when the percentage changes keeps output to at most 101 draws.
	if (percent == shownPercent)
		return;
	shownPercent = percent;
	const int filled = percent * kBarWidth / 100;
	const std::string bar = std::string (filled, '#') + std::string (kBarWidth - filled, ' ');
	std::fprintf (stderr, "\r%s [%s] %3d%%", label.c_str (), bar.c_str (), percent);
	std::fflush (stderr);
}

void ProgressBar::finish ()
{
	if (!visible)
		return;
	// The label plus 48 characters (" [", 40 cells, "] ", three digits and "%") are overwritten
	// with spaces, then the cursor returns to the line's start.
	std::fprintf (stderr, "\r%*s\r", static_cast<int> (label.size ()) + kBarWidth + 8, "");
	std::fflush (stderr);
	visible = false;
}

} // namespace kvhost
