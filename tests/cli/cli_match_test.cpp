// match: pink noise through known settings comes back as the same curve (measured with an
// impulse through the plug-in, with the settings and with the written preset), the printed
// settings give the preset's curve, kept bands and the gain limit hold, two runs write the same
// bytes, and bad input is refused with a message, a non-zero exit and no file left behind.
#include "cli_test_support.h"

#include "vstgui/lib/cpixelbuffer.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace kvclitest {
namespace {

// Exit status for files that cannot be used.
constexpr int kFailure = 1;
// Exit status for command-line misuse.
constexpr int kUsage = 2;
// Sample rate of every generated file except other_rate.wav; also used to count frames and
// samples.
constexpr int kRate = 48000;

// One row of the response CSV.
struct CurvePoint
{
	double hz;
	double db;
};

// Appends tail to head, which is taken by value so callers can pass a braced list.
std::vector<std::string> joined (std::vector<std::string> head, const std::vector<std::string>& tail)
{
	head.insert (head.end (), tail.begin (), tail.end ());
	return head;
}

/** The Title=Value words after "settings: " in match's output. */
std::vector<std::string> printedSettings (const std::string& out)
{
	// 10 is the length of "settings: "; the words run from just after it to the next newline.
	const size_t start = out.find ("settings: ");
	std::istringstream line (out.substr (start + 10, out.find ('\n', start) - start - 10));
	std::vector<std::string> settings;
	for (std::string word; line >> word;)
		settings.push_back (word);
	return settings;
}

// Fixture for the round trips: SetUp makes dry.wav, a test renders wet.wav from it with known
// settings, and match fits a preset from the two.
class Match : public ToolTest
{
protected:
	/** Three seconds of the test signal's pink noise, the source of every round trip. */
	void SetUp () override
	{
		ToolTest::SetUp ();
		// No input file is given, so render writes nine seconds of its test signal.
		ASSERT_EQ (runTool ({"render", "-o", path ("signal.wav"), "--seconds", "9"}).exitCode, 0);
		Audio noise = readWav (path ("signal.wav"));
		// Samples are interleaved, so keeping three seconds of stereo at 48000 Hz keeps 3 × 48000
		// × 2 = 288000 values.
		noise.samples.resize (static_cast<size_t> (3 * kRate * noise.channels));
		writeWav (path ("dry.wav"), noise);
	}

	/** The plug-in's response with these arguments (settings or --preset), measured with an
	    impulse, from 40 Hz to 16 kHz. */
	std::vector<CurvePoint> measuredCurve (const std::vector<std::string>& arguments)
	{
		// Only the CSV is read back; the PNG is written because the command is given an output.
		const ToolRun run = runTool (joined ({"response", "-o", path ("response.png"), "--csv", path ("response.csv")}, arguments));
		EXPECT_EQ (run.exitCode, 0) << run.err;
		std::ifstream csv (path ("response.csv"));
		std::string line;
		// Skips the CSV's header line.
		std::getline (csv, line);
		std::vector<CurvePoint> curve;
		CurvePoint point {};
		char comma = 0;
		// Each row is read as number, separator, number; the loop stops at the first row that does
		// not parse, and only points from 40 Hz to 16 kHz are kept.
		while (csv >> point.hz >> comma >> point.db)
			if (point.hz >= 40.0 && point.hz <= 16000.0)
				curve.push_back (point);
		return curve;
	}

	// wet.wav is always the reference and dry.wav the source; callers add outputs and options.
	ToolRun match (const std::vector<std::string>& more)
	{
		return runTool (joined ({"match", "--reference", path ("wet.wav"), path ("dry.wav")}, more));
	}
};

struct CurveDistance
{
	double rmsDb;
	double worstDb;
};

// Root mean square and largest absolute difference of the dB values, paired by index; b needs at
// least as many points as a. Differences of 0.3 and -0.4 give an RMS of about 0.354 and a worst of
// 0.4.
CurveDistance distance (const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b)
{
	double squares = 0.0;
	double worst = 0.0;
	for (size_t i = 0; i < a.size (); ++i)
	{
		const double d = a[i].db - b[i].db;
		squares += d * d;
		worst = std::max (worst, std::fabs (d));
	}
	return {std::sqrt (squares / static_cast<double> (a.size ())), worst};
}

struct RoundTrip
{
	const char* name;
	std::vector<std::string> settings;
};

TEST_F (Match, FindsTheCurveOfKnownSettings)
{
	// For each case, render wet.wav with the settings, let match fit a preset, and compare the two
	// responses measured through the plug-in.
	const RoundTrip cases[] = {
	    {"gentle peak", {"Gain_MF2=2", "Freq_MF2=1000"}},
	    {"low shelf cut", {"Gain_LF=-6", "Freq_LF=300"}},
	    {"high shelf boost, level down", {"Gain_HF=6", "Freq_HF=5000", "Level=-6"}},
	    {"two peaks", {"Gain_MF1=5", "Freq_MF1=120", "Q_MF1=2", "Gain_MF3=-4", "Freq_MF3=3000", "Q_MF3=3"}},
	    {"narrowest boost", {"Gain_MF3=10", "Freq_MF3=3000", "Q_MF3=10"}},
	    {"deepest narrow cut", {"Gain_MF2=-16", "Freq_MF2=1000", "Q_MF2=10"}},
	    {"all six bands",
	     {"Gain_LF=4", "Freq_LF=80", "Gain_MF1=-4", "Freq_MF1=250", "Q_MF1=2", "Gain_MF2=5", "Freq_MF2=900",
	      "Q_MF2=1.5", "Gain_MF3=-6", "Freq_MF3=2500", "Q_MF3=2.5", "Gain_MF4=4", "Freq_MF4=6000", "Gain_HF=-5",
	      "Freq_HF=12000", "Level=-3"}},
	    {"gains and frequencies at the ranges' ends",
	     {"Gain_LF=16", "Freq_LF=20", "Gain_MF2=-16", "Freq_MF2=2000", "Q_MF2=1", "Gain_HF=-16", "Freq_HF=18000"}},
	    {"range halves the gains", {"Gain_MF2=12", "Freq_MF2=500", "Q_MF2=1.5", "Gain_HF=8", "Freq_HF=8000", "Range=50"}},
	    {"level at the top, a band switched off",
	     {"Level=12", "Gain_MF4=6", "Freq_MF4=8000", "Gain_MF2=9", "ChanStatus_MF2=Off"}},
	};
	for (const RoundTrip& c : cases)
	{
		SCOPED_TRACE (c.name);
		// wet.wav is overwritten for each case, so each match sees only the current settings.
		ASSERT_EQ (runTool (joined ({"render", path ("dry.wav"), "-o", path ("wet.wav")}, c.settings)).exitCode, 0);
		const ToolRun run = match ({"-o", path ("fit.vstpreset")});
		ASSERT_EQ (run.exitCode, 0) << run.err;
		const std::vector<CurvePoint> known = measuredCurve (c.settings);
		const std::vector<CurvePoint> fitted = measuredCurve ({"--preset", path ("fit.vstpreset")});
		// Both curves come from the same response command, so equal sizes mean the same
		// frequencies at each index, which distance relies on.
		ASSERT_EQ (known.size (), fitted.size ());
		// The fit only needs to be close, while the printed settings below must reproduce the
		// written preset almost exactly.
		const CurveDistance fit = distance (fitted, known);
		EXPECT_LT (fit.rmsDb, 0.5);
		EXPECT_LT (fit.worstDb, 1.5);
		// The printed settings, as render and response take them, give the preset's curve.
		EXPECT_LT (distance (measuredCurve (printedSettings (run.out)), fitted).worstDb, 0.01) << run.out;
		EXPECT_NE (run.out.find ("residual: "), std::string::npos);
	}
}

TEST_F (Match, KeepsBandsAndLimitsGains)
{
	ASSERT_EQ (runTool ({"render", path ("dry.wav"), "-o", path ("wet.wav"), "Gain_MF2=10", "Freq_MF2=1000",
	                     "Gain_HF=-8", "Freq_HF=6000"})
	               .exitCode,
	           0);
	// --keep MF1,HF holds those bands at the given settings, which must come back unchanged, with
	// MF1 reported On.
	const ToolRun kept = match ({"--keep", "MF1,HF", "Gain_MF1=3", "Freq_MF1=300", "Q_MF1=2", "ChanStatus_HF=Off"});
	ASSERT_EQ (kept.exitCode, 0) << kept.err;
	const std::vector<std::string> settings = printedSettings (kept.out);
	for (const char* expected : {"Gain_MF1=3", "Freq_MF1=300", "Q_MF1=2", "ChanStatus_MF1=On", "ChanStatus_HF=Off"})
		EXPECT_NE (std::find (settings.begin (), settings.end (), expected), settings.end ()) << expected << " in " << kept.out;

	// A second match on the same wet.wav, this time with every fitted gain limited to 4 dB.
	const ToolRun limited = match ({"--max-gain", "4"});
	ASSERT_EQ (limited.exitCode, 0) << limited.err;
	int gains = 0;
	for (const std::string& setting : printedSettings (limited.out))
		if (setting.rfind ("Gain_", 0) == 0)
		{
			EXPECT_LE (std::fabs (std::stod (setting.substr (setting.find ('=') + 1))), 4.0) << setting;
			++gains;
		}
	// One Gain_ setting per band: LF, MF1 to MF4 and HF.
	EXPECT_EQ (gains, 6);
}

TEST_F (Match, TwoRunsWriteTheSameBytes)
{
	ASSERT_EQ (runTool ({"render", path ("dry.wav"), "-o", path ("wet.wav"), "Gain_LF=5", "Freq_LF=150",
	                     "Gain_MF3=-7", "Freq_MF3=2000", "Q_MF3=4"})
	               .exitCode,
	           0);
	// Identical inputs with distinct output names, so the byte comparisons below show whether
	// match gives the same result each time.
	for (const char* run : {"1", "2"})
		ASSERT_EQ (match ({"-o", path (std::string ("fit") + run + ".vstpreset"), "--csv", path (std::string ("fit") + run + ".csv"),
		                   "--plot", path (std::string ("fit") + run + ".png")})
		               .exitCode,
		           0);
	EXPECT_EQ (readBytes ("fit1.vstpreset"), readBytes ("fit2.vstpreset"));
	EXPECT_EQ (readBytes ("fit1.csv"), readBytes ("fit2.csv"));

	// The plot shows the target (orange) over the fitted curve (blue).
	const std::vector<char> png = readBytes ("fit1.png");
	// Decoded with VSTGUI; pixels are compared on their low 24 bits so the alpha channel does not
	// matter.
	const auto pixels = VSTGUI::PixelBuffer::decodePNG (reinterpret_cast<const uint8_t*> (png.data ()), png.size ());
	int target = 0;
	int fitted = 0;
	for (int y = 0; y < pixels.getHeight (); ++y)
		for (int x = 0; x < pixels.getWidth (); ++x)
		{
			const uint32_t colour = pixels.getPixel (x, y) & 0xFFFFFF;
			// Only exact colour matches count; edge pixels blended with the background are not
			// counted.
			target += colour == (VSTGUI::PixelBuffer::pack ({226, 110, 24}) & 0xFFFFFF);
			fitted += colour == (VSTGUI::PixelBuffer::pack ({24, 96, 200}) & 0xFFFFFF);
		}
	EXPECT_GT (target, 300);
	EXPECT_GT (fitted, 100);
}

// One refused match run: arguments before the outputs, the exit status and text that must appear
// on stderr.
struct BadMatch
{
	const char* name;
	std::vector<std::string> arguments;  // "@name" stands for that file in the scratch folder
	int exitCode;
	std::vector<std::string> messageParts;
};

void PrintTo (const BadMatch& c, std::ostream* out)
{
	*out << c.name;
}

// SetUp writes every input a row refers to; resolve adds the command word and all three outputs to
// each row.
class BadMatchInput : public ToolTest, public ::testing::WithParamInterface<BadMatch>
{
protected:
	void SetUp () override
	{
		ToolTest::SetUp ();
		// Half a second of stereo, 24000 frames.
		writeWav (path ("music.wav"), musicLike (kRate, 2, SF_FORMAT_PCM_16, kRate / 2));
		writeWav (path ("short.wav"), musicLike (kRate, 2, SF_FORMAT_PCM_16, 4000));
		// A single frame.
		writeWav (path ("one_sample.wav"), musicLike (kRate, 2, SF_FORMAT_PCM_16, 1));
		// Half a second at 44100 Hz, for the rate-mismatch row.
		writeWav (path ("other_rate.wav"), musicLike (44100, 2, SF_FORMAT_PCM_16, 22050));
		Audio silence;
		silence.format = SF_FORMAT_PCM_16;
		// 48000 zero values.
		silence.samples.assign (kRate, 0.0);
		writeWav (path ("silent.wav"), silence);
		// Tones at 100 Hz and 6000 Hz share almost no spectrum, for the nothing_in_common row.
		writeTone ("low_tone.wav", 100.0);
		writeTone ("high_tone.wav", 6000.0);
		writeText ("text.wav", "This file is named like a WAV file but holds text.\n");
		// The WAV file cut off in the middle of its audio.
		std::vector<char> bytes = readBytes ("music.wav");
		// The header stays whole while the audio data stops halfway.
		bytes.resize (bytes.size () / 2);
		std::ofstream (path ("cut.wav"), std::ios::binary).write (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
	}

	/** A second of a sine at -6 dBFS, faded in and out over 0.1 s so that no click spreads
	    its energy over the spectrum. */
	void writeTone (const std::string& name, double hz)
	{
		constexpr double kTwoPi = 6.283185307179586;
		constexpr int kFade = kRate / 10;
		Audio tone;
		tone.format = SF_FORMAT_FLOAT;
		for (int i = 0; i < kRate; ++i)
		{
			// Distance in samples to the nearer end, so the fade applies at both the start and the
			// end.
			const int edge = std::min (i, kRate - i);
			// A raised-cosine ramp over kFade = 4800 samples: 0 at the very edge, 0.5 at 2400
			// samples in, and 1 from 4800 on.
			const double fade = edge < kFade ? 0.5 - 0.5 * std::cos (kTwoPi * 0.5 * edge / kFade) : 1.0;
			// The same sample goes to both channels, interleaved.
			for (int c = 0; c < 2; ++c)
				tone.samples.push_back (0.5 * fade * std::sin (kTwoPi * hz * i / kRate));
		}
		writeWav (path (name), tone);
	}

	std::vector<std::string> resolve (const std::vector<std::string>& arguments) const
	{
		// Starts with the command word that the test's stderr prefix check expects.
		std::vector<std::string> resolved {"match"};
		for (const auto& argument : arguments)
			resolved.push_back (!argument.empty () && argument[0] == '@' ? path (argument.substr (1)) : argument);
		// Every row asks for all three outputs, so the folder check covers each of them.
		for (const char* output : {"-o", "@out.vstpreset", "--plot", "@out.png", "--csv", "@out.csv"})
			resolved.push_back (output[0] == '@' ? path (output + 1) : output);
		return resolved;
	}
};

// Snapshots the folder, runs match, then checks the exit code, the stderr prefix, each message
// part, and that no output or temporary file was left.
TEST_P (BadMatchInput, IsRefusedWithAMessageAndLeavesNoOutput)
{
	const BadMatch& c = GetParam ();
	const auto before = folderContents ();
	const ToolRun run = runTool (resolve (c.arguments));
	EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
	EXPECT_EQ (run.err.rfind ("kvquill-host match: error: ", 0), 0u) << run.err;
	for (const auto& part : c.messageParts)
		EXPECT_NE (run.err.find (part), std::string::npos) << "expected \"" << part << "\" in: " << run.err;
	EXPECT_EQ (folderContents (), before);
}

// Each row becomes its own test, named by the lambda after BadMatch::name.
INSTANTIATE_TEST_SUITE_P (
    CommandLineHost, BadMatchInput,
    ::testing::Values (
        BadMatch {"silent_source", {"--reference", "@music.wav", "@silent.wav"}, kFailure, {"silent.wav is silent"}},
        BadMatch {"one_sample", {"--reference", "@music.wav", "@one_sample.wav"}, kFailure,
                  {"one_sample.wav is shorter than one analysis window", "4096"}},
        BadMatch {"shorter_than_a_window", {"--reference", "@short.wav", "@music.wav"}, kFailure,
                  {"short.wav is shorter than one analysis window"}},
        BadMatch {"different_rates", {"--reference", "@other_rate.wav", "@music.wav"}, kFailure,
                  {"44100 Hz", "48000 Hz", "same sample rate"}},
        BadMatch {"text_file", {"--reference", "@text.wav", "@music.wav"}, kFailure, {"text.wav is not an audio file"}},
        BadMatch {"missing_file", {"--reference", "@music.wav", "@missing.wav"}, kFailure, {"missing.wav", "No such file"}},
        BadMatch {"file_ending_early", {"--reference", "@music.wav", "@cut.wav"}, kFailure, {"cut.wav ends early"}},
        BadMatch {"nothing_in_common", {"--reference", "@low_tone.wav", "@high_tone.wav"}, kFailure,
                  {"share too little sound"}},
        BadMatch {"no_reference", {"@music.wav"}, kUsage, {"--reference"}},
        BadMatch {"unknown_band", {"--reference", "@music.wav", "@music.wav", "--keep", "MF1,MF5"}, kUsage,
                  {"\"MF5\" is no band"}},
        BadMatch {"gain_limit_beyond_range", {"--reference", "@music.wav", "@music.wav", "--max-gain", "20"}, kUsage,
                  {"--max-gain 20"}}),
    [] (const ::testing::TestParamInfo<BadMatch>& info) { return std::string (info.param.name); });

} // namespace
} // namespace kvclitest
