// render --spectrum: the spectra of a render behind the measured response, as a picture.
#include "cli_test_support.h"

#include "vstgui/lib/cpixelbuffer.h"

#include <sndfile.h>

#include <cmath>

namespace kvclitest {
namespace {

class Spectrum : public ToolTest
{
protected:
	/** A stereo sine. */
	void writeTone (double frequency, double dbfs = -12.0, int seconds = 1)
	{
		Audio tone;
		tone.format = SF_FORMAT_FLOAT;
		const double amplitude = std::pow (10.0, dbfs / 20.0);
		for (int i = 0; i < seconds * tone.sampleRate; ++i)
		{
			const double value = amplitude * std::sin (6.283185307179586 * frequency * i / tone.sampleRate);
			tone.samples.push_back (value);
			tone.samples.push_back (value);
		}
		writeWav (path ("tone.wav"), tone);
	}

	VSTGUI::PixelBuffer plot ()
	{
		const std::vector<char> bytes = readBytes ("spectrum.png");
		return VSTGUI::PixelBuffer::decodePNG (reinterpret_cast<const uint8_t*> (bytes.data ()), bytes.size ());
	}

	/** The column with the most pixels of the output spectrum's fill colour. */
	static int tallestOutputColumn (const VSTGUI::PixelBuffer& pixels)
	{
		const uint32_t fill = VSTGUI::PixelBuffer::pack ({206, 222, 240}) & 0xFFFFFF;
		int best = -1;
		int bestCount = 0;
		for (int x = 0; x < pixels.getWidth (); ++x)
		{
			int count = 0;
			for (int y = 0; y < pixels.getHeight (); ++y)
				count += (pixels.getPixel (x, y) & 0xFFFFFF) == fill;
			if (count > bestCount)
			{
				best = x;
				bestCount = count;
			}
		}
		return best;
	}

	/** The highest the output's fill reaches within a few columns of x (past the grid's
	    lines), on the plot's right scale: 0 to -90 dBFS over rows 48 to 480. */
	static double fillTopDb (const VSTGUI::PixelBuffer& pixels, int x)
	{
		constexpr int kTop = 48;
		constexpr int kBottom = 480;
		const uint32_t fill = VSTGUI::PixelBuffer::pack ({206, 222, 240}) & 0xFFFFFF;
		int top = kBottom;
		for (int column = x - 4; column <= x + 4; ++column)
			for (int y = kTop; y < top; ++y)
				if ((pixels.getPixel (column, y) & 0xFFFFFF) == fill)
					top = y;
		return -90.0 * (top - kTop) / (kBottom - kTop);
	}
};

TEST_F (Spectrum, PeakOfTheOutputSitsAtTheTonesColumn)
{
	int columns[2] = {};
	const double tones[2] = {200.0, 3000.0};
	for (int i = 0; i < 2; ++i)
	{
		// Low enough that the peak stands below the legend's box.
		writeTone (tones[i], -24.0);
		const ToolRun run = runTool ({"render", path ("tone.wav"), "-o", path ("out.wav"), "--spectrum",
		                              path ("spectrum.png"), "Gain_MF2=6", "Freq_MF2=1000"});
		ASSERT_EQ (run.exitCode, 0) << run.err;
		EXPECT_NE (run.out.find ("spectrum.png"), std::string::npos) << run.out;
		const VSTGUI::PixelBuffer pixels = plot ();
		ASSERT_EQ (pixels.getWidth (), 960);
		columns[i] = tallestOutputColumn (pixels);
	}
	// The plot runs from 10 Hz to 24 kHz across 824 pixels starting at x = 72.
	for (int i = 0; i < 2; ++i)
	{
		const double expected = 72.0 + std::log10 (tones[i] / 10.0) / std::log10 (2400.0) * 824.0;
		EXPECT_NEAR (columns[i], expected, 6.0) << tones[i];
	}
}

TEST_F (Spectrum, SineReadsItsLevelOnTheScale)
{
	// The tool draws untilted: every tone reads its own level. Three seconds, so that the first
	// analyses, which hold only part of the tone, barely lower the render's mean; Level at -10 dB
	// keeps the input's line, drawn over the fill, clear of the fill's edge; the tones stand
	// clear of the legend's box and the response's grid rows.
	const struct
	{
		double frequency;
		double dbfs;
	} tones[] = {{100.0, -30.0}, {1000.0, -24.0}, {3000.0, -12.0}, {5000.0, -6.0}};
	for (const auto& tone : tones)
	{
		writeTone (tone.frequency, tone.dbfs, 3);
		const ToolRun run = runTool ({"render", path ("tone.wav"), "-o", path ("out.wav"), "--spectrum",
		                              path ("spectrum.png"), "Level=-10"});
		ASSERT_EQ (run.exitCode, 0) << run.err;
		const VSTGUI::PixelBuffer pixels = plot ();
		EXPECT_NEAR (fillTopDb (pixels, tallestOutputColumn (pixels)), tone.dbfs - 10.0, 0.5) << tone.frequency;
	}
}

TEST_F (Spectrum, NoPictureWithoutTheOption)
{
	writeTone (1000.0);
	ASSERT_EQ (runTool ({"render", path ("tone.wav"), "-o", path ("out.wav")}).exitCode, 0);
	EXPECT_EQ (folderContents (), (std::vector<std::string> {"out.wav", "tone.wav"}));
}

} // namespace
} // namespace kvclitest
