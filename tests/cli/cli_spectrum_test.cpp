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
	void writeTone (double frequency, double dbfs = -12.0)
	{
		Audio tone;
		tone.format = SF_FORMAT_FLOAT;
		const double amplitude = std::pow (10.0, dbfs / 20.0);
		for (int i = 0; i < tone.sampleRate; ++i)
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

TEST_F (Spectrum, NoPictureWithoutTheOption)
{
	writeTone (1000.0);
	ASSERT_EQ (runTool ({"render", path ("tone.wav"), "-o", path ("out.wav")}).exitCode, 0);
	EXPECT_EQ (folderContents (), (std::vector<std::string> {"out.wav", "tone.wav"}));
}

} // namespace
} // namespace kvclitest
