// response: the measured magnitude response, its CSV and its plot.
#include "cli_test_support.h"

#include "vstgui/lib/cpixelbuffer.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace kvclitest {
namespace {

// Fixture for the response command. The plot always goes to plot.png in the scratch folder, and
// the options come after it.
class Response : public ToolTest
{
protected:
	ToolRun measure (std::vector<std::string> options)
	{
		std::vector<std::string> arguments {"response", "-o", path ("plot.png")};
		arguments.insert (arguments.end (), options.begin (), options.end ());
		return runTool (arguments);
	}
};

// One measurement: plug-in settings, the frequency given to --at as typed (the same text must
// appear in the printed label), and the expected gain in dB.
struct GainCase
{
	const char* name;
	std::vector<std::string> settings;
	const char* frequency;
	double expectedDb;
};

void PrintTo (const GainCase& c, std::ostream* out)
{
	*out << c.name;
}

class MeasuredGain : public Response, public ::testing::WithParamInterface<GainCase>
{
};

TEST_P (MeasuredGain, MatchesTheSettings)
{
	const GainCase& c = GetParam ();
	auto options = c.settings;
	// --at goes after the settings. reportedGain then finds "gain at <frequency> Hz:" in stdout.
	options.insert (options.end (), {"--at", c.frequency});
	const ToolRun run = measure (options);
	ASSERT_EQ (run.exitCode, 0) << run.err;
	// The tolerance is 0.01 dB. A missing label gives NaN, which fails the check.
	EXPECT_NEAR (reportedGain (run.out, c.frequency), c.expectedDb, 0.01) << run.out;
}

// Covers boosts and cuts, 32-bit processing, another rate, Level at both ends of the spectrum,
// Range scaling a 12 dB band down to 6 dB, a switched-off band and bypass.
INSTANTIATE_TEST_SUITE_P (
    Response, MeasuredGain,
    ::testing::Values (
        GainCase {"flat", {}, "1000", 0.0},
        GainCase {"boost_6dB_at_1kHz", {"Gain_MF2=6", "Freq_MF2=1000"}, "1000", 6.0},
        GainCase {"boost_6dB_at_1kHz_32bit", {"Gain_MF2=6", "Freq_MF2=1000", "--precision", "32"}, "1000", 6.0},
        GainCase {"cut_12dB_at_4kHz_44k1", {"Gain_MF4=-12", "Freq_MF4=4000", "Q_MF4=5", "--rate", "44100"}, "4000", -12.0},
        GainCase {"level_minus_6dB_low", {"Level=-6"}, "100", -6.0},
        GainCase {"level_minus_6dB_high", {"Level=-6"}, "15000", -6.0},
        GainCase {"range_halves_the_band", {"Range=50", "Gain_MF1=12", "Freq_MF1=500"}, "500", 6.0},
        GainCase {"band_switched_off", {"Gain_MF2=6", "Freq_MF2=1000", "ChanStatus_MF2=Off"}, "1000", 0.0},
        GainCase {"bypass", {"Gain_MF2=12", "Freq_MF2=1000", "Bypass=On"}, "1000", 0.0}),
    [] (const ::testing::TestParamInfo<GainCase>& info) { return std::string (info.param.name); });

TEST_F (Response, CsvRunsFromTenHertzToNyquist)
{
	const ToolRun run = measure ({"--rate", "44100", "--csv", path ("curve.csv"), "Gain_MF2=6", "Freq_MF2=1000", "--at", "1000"});
	ASSERT_EQ (run.exitCode, 0) << run.err;
	std::ifstream csv (path ("curve.csv"));
	std::string line;
	std::getline (csv, line);
	// The first line is the header, and the numeric rows follow.
	EXPECT_EQ (line, "frequency_hz,gain_db");
	std::vector<double> frequencies;
	double peakDb = -1e9;
	double peakFrequency = 0.0;
	while (std::getline (csv, line))
	{
		double frequency = 0.0;
		double gain = 0.0;
		char comma = 0;
		// Each row reads as "frequency,gain"; the comma is read into a char and dropped.
		std::istringstream (line) >> frequency >> comma >> gain;
		if (!frequencies.empty ())
			ASSERT_GT (frequency, frequencies.back ()) << line;
		frequencies.push_back (frequency);
		if (gain > peakDb)
		{
			peakDb = gain;
			peakFrequency = frequency;
		}
	}
	ASSERT_GT (frequencies.size (), 100u);
	EXPECT_DOUBLE_EQ (frequencies.front (), 10.0);
	// Nyquist at 44100 Hz is 22050 Hz, so the last row lands exactly on it.
	EXPECT_DOUBLE_EQ (frequencies.back (), 22050.0);
	EXPECT_NEAR (peakFrequency, 1000.0, 20.0);
	// The CSV's largest gain must agree with the gain printed for --at 1000.
	EXPECT_NEAR (peakDb, reportedGain (run.out, "1000"), 0.01);
}

TEST_F (Response, PlotIsAPngThatChangesWithTheCurve)
{
	ASSERT_EQ (measure ({}).exitCode, 0);
	const std::vector<char> flatBytes = readBytes ("plot.png");
	// The second run overwrites plot.png, so the first run's bytes are kept before it.
	ASSERT_EQ (measure ({"Gain_MF2=12", "Freq_MF2=1000"}).exitCode, 0);
	const std::vector<char> boostedBytes = readBytes ("plot.png");

	const auto decode = [] (const std::vector<char>& bytes) {
		return VSTGUI::PixelBuffer::decodePNG (reinterpret_cast<const uint8_t*> (bytes.data ()), bytes.size ());
	};
	const VSTGUI::PixelBuffer flat = decode (flatBytes);
	const VSTGUI::PixelBuffer boosted = decode (boostedBytes);
	ASSERT_GT (flat.getWidth (), 0);
	// The curve changes the picture but not its size.
	EXPECT_EQ (flat.getWidth (), boosted.getWidth ());
	EXPECT_EQ (flat.getHeight (), boosted.getHeight ());
	EXPECT_NE (flat.data (), boosted.data ());
}

} // namespace
} // namespace kvclitest
