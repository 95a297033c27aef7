// The analyzer in real windows: with a tone playing through the plug-in, the spectrum's peak
// stands at the tone's column and follows the tone when it moves, and falls while a listen
// button plays a band that leaves the tone out; a host that never connects processor and
// controller shows the editor saying that the analyzer is unavailable.
#include "editorwindowsession.h"
#include "hostsundertest.h"
#include "referenceeditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace kvtest {

// Failures name the host (defined with the editor window tests).
void PrintTo (const HostUnderTest& host, std::ostream* out);

namespace {

using namespace VSTGUI;

// Anti-aliased edges may round one step differently when the window system copies pixels.
constexpr int kChannelTolerance = 2;
// A pixel belongs to the spectrum where it differs this much from the silent editor.
constexpr int kSpectrumDifference = 8;
// The peak may stand this many columns beside the tone's own (smoothing over the band).
constexpr double kColumnTolerance = 4.0;

std::string hostName (const testing::TestParamInfo<HostUnderTest>& info)
{
	return info.param.name;
}

bool differs (uint32_t a, uint32_t b, int tolerance)
{
	for (int shift = 0; shift < 24; shift += 8)
		if (std::abs (int ((a >> shift) & 0xFF) - int ((b >> shift) & 0xFF)) > tolerance)
			return true;
	return false;
}

/** The plot's column (frame x) where the spectrum reaches highest: the middle of the run of
    columns whose topmost pixel that differs from the silent editor stands highest (the
    smoothing over 1/6 octave gives a tone a flat top). */
double peakColumn (const PixelBuffer& shown, const PixelBuffer& silent, const CRect& plot)
{
	// Below the legend's row; the heights count from the plot's bottom.
	const int top = int (plot.top) + 24;
	std::vector<int> heights;
	for (int x = int (plot.left) + 1; x < int (plot.right) - 1; ++x)
	{
		int y = top;
		while (y < int (plot.bottom) && !differs (shown.getPixel (x, y), silent.getPixel (x, y), kSpectrumDifference))
			++y;
		heights.push_back (int (plot.bottom) - y);
	}
	const auto best = std::max_element (heights.begin (), heights.end ());
	if (best == heights.end () || *best == 0)
		return -1.0;
	auto first = best;
	auto last = best;
	while (first != heights.begin () && *(first - 1) >= *best - 1)
		--first;
	while (last + 1 != heights.end () && *(last + 1) >= *best - 1)
		++last;
	return plot.left + 1.0 + 0.5 * double ((first - heights.begin ()) + (last - heights.begin ()));
}

class AnalyzerWindowTest : public testing::TestWithParam<HostUnderTest>
{
protected:
	/** Screenshots until the peak stands at the frequency's column (the tone's earlier peak
	    falls at the default 30 dB/s); returns the last peak column. */
	double awaitPeakAt (EditorWindowSession& session, double hz, const std::string& name)
	{
		const PixelBuffer& silent = reference.render ();
		const double expected = reference.plotX (hz);
		double column = -1.0;
		const auto giveUp = std::chrono::steady_clock::now () + std::chrono::seconds (20);
		while (std::chrono::steady_clock::now () < giveUp)
		{
			const PixelBuffer shown = session.screenshot (name);
			if (shown.getWidth () != silent.getWidth () || shown.getHeight () != silent.getHeight ())
				break;
			column = peakColumn (shown, silent, reference.plotRect ());
			if (std::abs (column - expected) <= kColumnTolerance)
				break;
			std::this_thread::sleep_for (std::chrono::milliseconds (250));
		}
		return column;
	}

	ReferenceEditor reference {resourceFolder ()};
};

TEST_P (AnalyzerWindowTest, PeakStandsAtTheTonesColumnAndFollowsIt)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam (), {"--tone", "200"});
	ASSERT_TRUE (session.awaitOpened ());
	EXPECT_NEAR (awaitPeakAt (session, 200.0, "tone-200"), reference.plotX (200.0), kColumnTolerance);
	session.process ().send ("tone 3000");
	ASSERT_TRUE (session.process ().waitFor ("tone "));
	EXPECT_NEAR (awaitPeakAt (session, 3000.0, "tone-3000"), reference.plotX (3000.0), kColumnTolerance);
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

TEST_P (AnalyzerWindowTest, HostThatNeverConnectsShowsAnalyzerUnavailable)
{
	ReferenceEditor unconnected (resourceFolder (), false);
	ASSERT_TRUE (unconnected.isOpen ());
	EXPECT_EQ (unconnected.analyzerNote (), "Analyzer unavailable");
	EXPECT_NE (reference.analyzerNote (), "Analyzer unavailable");
	const PixelBuffer& expected = unconnected.render ();
	ASSERT_GT (countMismatches (reference.render (), expected, kChannelTolerance), 0) << "the note is not drawn";

	EditorWindowSession session (GetParam (), {"--no-connect"});
	ASSERT_TRUE (session.awaitOpened ());
	const PixelBuffer shown = session.screenshot ("unconnected");
	ASSERT_EQ (shown.getWidth (), expected.getWidth ());
	ASSERT_EQ (shown.getHeight (), expected.getHeight ());
	EXPECT_EQ (countMismatches (shown, expected, kChannelTolerance), 0) << keepReference (expected, "unconnected");
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

TEST_P (AnalyzerWindowTest, HoldingAListenButtonPlaysTheBandPassAndLettingGoTheEqualiser)
{
	// A 3 kHz tone; MF2's band-pass at 1 kHz, Q 4, takes it down by about 20 dB, which the
	// analyzer shows as a lower peak (it falls at the default 30 dB/s and rises at once).
	ASSERT_TRUE (reference.isOpen ());
	ASSERT_TRUE (reference.set ("Freq_MF2=1k"));
	ASSERT_TRUE (reference.set ("Q_MF2=4"));
	EditorWindowSession session (GetParam (), {"--tone", "3000", "--set", "Freq_MF2=1k", "--set", "Q_MF2=4"});
	ASSERT_TRUE (session.awaitOpened ());
	ASSERT_NEAR (awaitPeakAt (session, 3000.0, "listen-before"), reference.plotX (3000.0), kColumnTolerance);
	const PixelBuffer& silent = reference.render ();
	const CRect plot = reference.plotRect ();
	// The output's filled area at the tone's column: its pixels that differ from the silent
	// editor (the input's thin line, which stays, adds only the few of its own width).
	const auto toneHeight = [&] (const std::string& name) {
		const PixelBuffer shown = session.screenshot (name);
		const int x = int (std::lround (reference.plotX (3000.0)));
		int height = 0;
		for (int y = int (plot.top) + 24; y < int (plot.bottom); ++y)
			height += differs (shown.getPixel (x, y), silent.getPixel (x, y), kSpectrumDifference);
		return height;
	};
	const int equalised = toneHeight ("listen-equalised");
	// Half of the 20 dB on the analyzer's 90 dB scale, so that rounding and smoothing never
	// decide the outcome.
	const int drop = int (20.0 / 90.0 * (plot.getHeight () - 24.0) * 0.5);

	int x = 0;
	int y = 0;
	session.screen.toScreen (reference.listenButtonCentre (2), x, y);
	const std::string moveToButton = "xdotool mousemove " + std::to_string (x) + " " + std::to_string (y);
	ASSERT_EQ (std::system ((moveToButton + " sleep 0.2 mousedown 1").c_str ()), 0);
	int listening = equalised;
	for (int tries = 0; tries < 20 && listening > equalised - drop; ++tries)
	{
		std::this_thread::sleep_for (std::chrono::milliseconds (250));
		listening = toneHeight ("listen-held");
	}
	EXPECT_LE (listening, equalised - drop) << "holding the button must play MF2's band-pass";

	ASSERT_EQ (std::system ((moveToButton + " mouseup 1").c_str ()), 0);
	int released = listening;
	for (int tries = 0; tries < 20 && released < equalised - 2; ++tries)
	{
		std::this_thread::sleep_for (std::chrono::milliseconds (250));
		released = toneHeight ("listen-released");
	}
	EXPECT_GE (released, equalised - 2) << "letting go must play the equaliser again";
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

INSTANTIATE_TEST_SUITE_P (Hosts, AnalyzerWindowTest, testing::ValuesIn (unscaledHosts ()), hostName);

} // namespace
} // namespace kvtest
