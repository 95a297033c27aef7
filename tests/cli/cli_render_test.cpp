// render: audio files through the plug-in, bit for bit where the plug-in leaves them alone.
#include "cli_test_support.h"

#include <ebur128.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>

namespace kvclitest {
namespace {

// Fixture for the render command: each test writes input.wav into its scratch folder, calls render
// with extra options, and inspects output.wav.
class Render : public ToolTest
{
protected:
	/** Renders input.wav to output.wav; fails the test unless the tool succeeds. */
	Audio render (const std::vector<std::string>& options)
	{
		std::vector<std::string> arguments {"render", path ("input.wav"), "-o", path ("output.wav")};
		// Options go after the fixed "render input -o output" part, so a test can pass plug-in
		// settings such as "Level=-6" as well as flags such as "--block 512".
		arguments.insert (arguments.end (), options.begin (), options.end ());
		const ToolRun run = runTool (arguments);
		// EXPECT rather than ASSERT, so a failed run still goes on to read output.wav; when that
		// file is missing, readWav fails the test itself and returns an empty Audio.
		EXPECT_EQ (run.exitCode, 0) << run.err;
		return readWav (path ("output.wav"));
	}
};

// Requires exact equality of every sample. It counts the samples that differ instead of stopping
// at the first one, so a failure reports how many of the total changed.
void expectSameSamples (const Audio& expected, const Audio& actual)
{
	// ASSERT here returns only from this helper, so on a size or channel mismatch the sample loop
	// is skipped and the calling test goes on.
	ASSERT_EQ (expected.frames (), actual.frames ());
	ASSERT_EQ (expected.channels, actual.channels);
	int64_t differing = 0;
	// Each comparison adds 0 or 1 to the count.
	for (size_t i = 0; i < expected.samples.size (); ++i)
		differing += expected.samples[i] != actual.samples[i];
	EXPECT_EQ (differing, 0) << "of " << expected.samples.size () << " samples";
}

// One render through settings that leave the level alone. The name becomes the test's suffix, and
// format is a libsndfile subformat code.
struct FlatCase
{
	const char* name;
	int format;
	int sampleRate;
	std::vector<std::string> options;
};

// gtest prints the parameter through this overload, so failure messages show the case name rather
// than the raw bytes of the struct.
void PrintTo (const FlatCase& c, std::ostream* out)
{
	*out << c.name;
}

class FlatSettings : public Render, public ::testing::WithParamInterface<FlatCase>
{
};

TEST_P (FlatSettings, ReproduceTheInputBitForBit)
{
	// The input is read back from the file before comparing, so the reference is what the format
	// actually stores (for example values quantised to 16 bits), not the doubles musicLike
	// generated.
	const FlatCase& c = GetParam ();
	// 10007 frames is not a multiple of 4096, so with "--block 4096" the last block holds 10007 -
	// 2 × 4096 = 1815 frames.
	writeWav (path ("input.wav"), musicLike (c.sampleRate, 2, c.format, 10007));
	const Audio input = readWav (path ("input.wav"));
	const Audio output = render (c.options);
	// The output keeps the input's sample format and rate.
	EXPECT_EQ (output.format, c.format);
	EXPECT_EQ (output.sampleRate, c.sampleRate);
	expectSameSamples (input, output);
}

// The cases cover each WAV sample format, several rates, 64-bit processing and the extreme block
// sizes. The lambda names each test by case name, so the names must stay letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P (
    Render, FlatSettings,
    ::testing::Values (FlatCase {"float32", SF_FORMAT_FLOAT, 48000, {}},
                       FlatCase {"float32_64bit", SF_FORMAT_FLOAT, 44100, {"--precision", "64"}},
                       FlatCase {"float32_block1", SF_FORMAT_FLOAT, 96000, {"--block", "1"}},
                       FlatCase {"float32_block4096", SF_FORMAT_FLOAT, 48000, {"--block", "4096"}},
                       FlatCase {"pcm16", SF_FORMAT_PCM_16, 44100, {}},
                       FlatCase {"pcm24", SF_FORMAT_PCM_24, 88200, {}},
                       FlatCase {"pcm32", SF_FORMAT_PCM_32, 48000, {}},
                       FlatCase {"float64", SF_FORMAT_DOUBLE, 192000, {}}),
    [] (const ::testing::TestParamInfo<FlatCase>& info) { return std::string (info.param.name); });

TEST_F (Render, MonoInputIsFedToBothChannels)
{
	writeWav (path ("input.wav"), musicLike (48000, 1, SF_FORMAT_FLOAT, 5000));
	const Audio input = readWav (path ("input.wav"));
	const Audio output = render ({});
	ASSERT_EQ (output.channels, 2);
	ASSERT_EQ (output.frames (), input.frames ());
	// Both output channels must equal the one input channel exactly, frame by frame.
	for (int64_t i = 0; i < input.frames (); ++i)
	{
		ASSERT_EQ (output.sample (i, 0), input.sample (i, 0)) << "frame " << i;
		ASSERT_EQ (output.sample (i, 1), input.sample (i, 0)) << "frame " << i;
	}
}

/** libebur128's integrated loudness of a file (mono measured on both channels, as played) and
    its sample peak in dBFS. */
std::pair<double, double> measuredByLibebur128 (const Audio& audio)
{
	// The state always has two channels. Mono files are measured as played, with the one channel
	// fed to both sides.
	ebur128_state* state = ebur128_init (2, static_cast<unsigned long> (audio.sampleRate), EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
	std::vector<double> stereo;
	// With mono, channels - 1 is 0, so c = 1 also reads channel 0. With stereo, min(c, 1) is c.
	for (int64_t i = 0; i < audio.frames (); ++i)
		for (int c = 0; c < 2; ++c)
			stereo.push_back (audio.sample (i, std::min (c, audio.channels - 1)));
	// Frames are interleaved stereo, so the buffer holds 2 × frames doubles.
	ebur128_add_frames_double (state, stereo.data (), static_cast<size_t> (audio.frames ()));
	double lufs = 0.0;
	ebur128_loudness_global (state, &lufs);
	double peak = 0.0;
	// The reported peak is the larger linear sample peak of the two channels. A silent file would
	// give log10(0), which is negative infinity.
	for (unsigned c = 0; c < 2; ++c)
	{
		double channelPeak = 0.0;
		ebur128_sample_peak (state, c, &channelPeak);
		peak = std::max (peak, channelPeak);
	}
	ebur128_destroy (&state);
	return {lufs, 20.0 * std::log10 (peak)};
}

/** The figures after "<side>: " and "sample peak " in render --loudness's line for the side. */
std::pair<double, double> printedLoudness (const std::string& out, const std::string& side)
{
	// The peak is searched only from this side's line onward, so the input's "sample peak" is not
	// read for the output side. If the label is missing, find from npos also returns npos.
	const size_t line = out.find ("loudness of the " + side + ": ");
	const size_t peak = out.find ("sample peak ", line);
	// NaN makes the EXPECT_NEAR checks fail, so a missing line is reported together with the
	// tool's output.
	if (line == std::string::npos || peak == std::string::npos)
		return {NAN, NAN};
	// +2 skips ": ", and +12 skips "sample peak ". atof reads the leading number and stops at any
	// unit text after it.
	return {std::atof (out.c_str () + out.find (": ", line) + 2), std::atof (out.c_str () + peak + 12)};
}

// The integrated loudness and sample peak of what went in and what was written, as libebur128
// measures the files: a passage with a quiet last second (the relative gate drops it), stereo and
// mono, through a setting that changes the level.
TEST_F (Render, LoudnessPrintsWhatLibebur128MeasuresOfTheFiles)
{
	for (const int channels : {2, 1})
	{
		SCOPED_TRACE (channels == 2 ? "stereo" : "mono");
		// Four seconds of loud content at 48 kHz.
		Audio input = musicLike (48000, channels, SF_FORMAT_FLOAT, 4 * 48000);
		// loud counts samples, not frames. So loud / 4 is one second for either channel count: 4 ×
		// 48000 × channels / 4 = 48000 × channels.
		const size_t loud = input.samples.size ();
		input.samples.resize (loud + loud / 4);
		// The tail repeats the first second at 0.05 (about -26 dB). Because loud is a multiple of
		// channels, i - loud keeps each sample in its own channel.
		for (size_t i = loud; i < input.samples.size (); ++i)
			input.samples[i] = 0.05 * input.samples[i - loud];
		writeWav (path ("input.wav"), input);
		// The settings change the level, so the printed input and output figures must differ and
		// each must match its own file.
		std::vector<std::string> arguments {"render", path ("input.wav"), "-o", path ("output.wav"), "--loudness",
		                                    "Gain_HF=9", "Gain_LF=-6", "Level=-3"};
		const ToolRun run = runTool (arguments);
		ASSERT_EQ (run.exitCode, 0) << run.err;
		for (const auto& [side, file] : {std::pair<const char*, const char*> {"input", "input.wav"}, {"output", "output.wav"}})
		{
			SCOPED_TRACE (side);
			const auto [lufs, peakDb] = measuredByLibebur128 (readWav (path (file)));
			const auto [printedLufs, printedPeakDb] = printedLoudness (run.out, side);
			// The tolerances are 0.1 LU for integrated loudness and 0.05 dB for sample peak.
			EXPECT_NEAR (printedLufs, lufs, 0.1) << run.out;
			EXPECT_NEAR (printedPeakDb, peakDb, 0.05) << run.out;
		}
	}
}

TEST_F (Render, BypassReproducesTheInputWhateverTheBands)
{
	writeWav (path ("input.wav"), musicLike (48000, 2, SF_FORMAT_FLOAT, 8000));
	const Audio input = readWav (path ("input.wav"));
	// Three spellings of the same switch. Each must give exactly the input.
	for (const char* bypass : {"Bypass=On", "Bypass=on", "Bypass=1"})
	{
		SCOPED_TRACE (bypass);
		// The bands and Level would change the signal heavily. Bypass comes last among the
		// settings, and the output must still equal the input sample for sample.
		expectSameSamples (input, render ({"Gain_MF2=12", "Gain_LF=-16", "Level=6", bypass}));
	}
}

TEST_F (Render, SettingsByTitleReachTheProcessor)
{
	// An impulse rendered with +6 dB at 1 kHz carries +6 dB at 1 kHz and nothing much far off.
	writeWav (path ("input.wav"), impulse (48000, 48000));
	// The impulse is 48000 frames, one second, so gainDb's transform sums the whole response. The
	// 64-bit precision keeps rounding out of the 0.01 dB tolerance.
	const Audio response = render ({"Gain_MF2=6", "Freq_MF2=1000", "Q_MF2=2", "--precision", "64"});
	EXPECT_NEAR (gainDb (response, 1000.0), 6.0, 0.01);
	EXPECT_NEAR (gainDb (response, 50.0), 0.0, 0.05);
	EXPECT_NEAR (gainDb (response, 20000.0), 0.0, 0.05);
}

// Settings take the forms people type, read by the plug-in's own controller.
TEST_F (Render, SettingsTakeTypedFormsAsTheEditorDoes)
{
	writeWav (path ("input.wav"), musicLike (48000, 2, SF_FORMAT_FLOAT, 4096));
	// The plain numeric forms are the reference. Each typed variant below must render exactly the
	// same samples.
	const Audio plain = render ({"Gain_MF2=-3", "Freq_MF2=2500", "Range=50", "Q_MF2=1.5"});
	for (const std::vector<std::string>& typed :
	     {std::vector<std::string> {"Gain_MF2=-3 dB", "Freq_MF2=2.5k", "Range=50 %", "Q_MF2=1,5"},
	      std::vector<std::string> {"Gain_MF2=-3dB", "Freq_MF2=2.5 kHz", "Range=50%", "Q_MF2=1.5"}})
	{
		// typed[1] is the frequency entry, which differs between the two variants, so the trace
		// tells them apart.
		SCOPED_TRACE (typed[1]);
		expectSameSamples (plain, render (typed));
	}
}

TEST_F (Render, SettingsApplyFromTheFirstSample)
{
	// A level set on the command line is in place at once, not glided into.
	writeWav (path ("input.wav"), impulse (48000, 16));
	// 16 frames are enough, since only frame 0 is checked.
	const Audio output = render ({"Level=-6"});
	// A linear gain of 10^(-6/20) ≈ 0.501187 must already apply to the impulse at frame 0.
	EXPECT_NEAR (output.sample (0, 0), std::pow (10.0, -6.0 / 20.0), 1e-6);
}

TEST_F (Render, BlockSizeDoesNotChangeTheResult)
{
	writeWav (path ("input.wav"), musicLike (44100, 2, SF_FORMAT_FLOAT, 20000));
	const std::vector<std::string> settings {"Gain_LF=4", "Freq_MF3=3000", "Gain_MF3=-9", "Q_MF3=6", "Gain_HF=3"};
	// Copies the settings on each call, so the block options never pile up across calls.
	auto withBlock = [&] (const char* block) {
		auto options = settings;
		options.insert (options.end (), {"--block", block});
		return render (options);
	};
	// 512 is the reference. 1 and 37 do not divide 20000, so the last block is a partial one, and
	// 8192 is larger than 512.
	const Audio reference = withBlock ("512");
	for (const char* block : {"1", "37", "8192"})
	{
		SCOPED_TRACE (block);
		expectSameSamples (reference, withBlock (block));
	}
}

TEST_F (Render, IntegerOutputClipsInsteadOfWrappingAndSaysSo)
{
	Audio loud {48000, 2, SF_FORMAT_PCM_16, {}};
	// A 1 kHz sine at 0.9, identical on both channels, for 4800 frames (0.1 s), stored as 16-bit
	// PCM.
	for (int i = 0; i < 4800; ++i)
		loud.samples.insert (loud.samples.end (), 2, 0.9 * std::sin (2.0 * 3.14159265358979 * 1000.0 * i / 48000.0));
	writeWav (path ("input.wav"), loud);
	// +16 dB at 1 kHz multiplies 0.9 by about 6.31, to roughly 5.7, far past full scale.
	const ToolRun run = runTool ({"render", path ("input.wav"), "-o", path ("output.wav"), "Gain_MF2=16", "Freq_MF2=1000"});
	ASSERT_EQ (run.exitCode, 0) << run.err;
	EXPECT_NE (run.err.find ("clipped"), std::string::npos) << run.err;
	const Audio output = readWav (path ("output.wav"));
	const Audio input = readWav (path ("input.wav"));
	// Only the second half is checked. Wherever the input is well away from zero, the output must
	// have the same sign, which a wrapped integer would flip.
	for (int64_t i = 2400; i < output.frames (); ++i)
		if (std::fabs (input.sample (i, 0)) > 0.5)
			ASSERT_GT (output.sample (i, 0) * input.sample (i, 0), 0.0) << "wrapped at frame " << i;
}

TEST_F (Render, WithoutInputRendersTheTestSignal)
{
	// No input file: render produces its test signal at the given rate and length.
	const ToolRun run = runTool ({"render", "-o", path ("output.wav"), "--rate", "44100", "--seconds", "3"});
	ASSERT_EQ (run.exitCode, 0) << run.err;
	const Audio output = readWav (path ("output.wav"));
	EXPECT_EQ (output.sampleRate, 44100);
	EXPECT_EQ (output.channels, 2);
	EXPECT_EQ (output.format, SF_FORMAT_FLOAT);
	// 3 × 44100 = 132300 frames.
	EXPECT_EQ (output.frames (), 3 * 44100);
	double peak = 0.0;
	double energy = 0.0;
	for (double sample : output.samples)
	{
		peak = std::max (peak, std::fabs (sample));
		energy += sample * sample;
	}
	EXPECT_LT (peak, 1.0);
	// A mean square above 0.01 means an RMS level above -20 dBFS.
	EXPECT_GT (energy / output.samples.size (), 0.01);

	// The same signal on every run.
	ASSERT_EQ (runTool ({"render", "-o", path ("again.wav"), "--rate", "44100", "--seconds", "3"}).exitCode, 0);
	expectSameSamples (output, readWav (path ("again.wav")));
}

/** The amplitude of a sine in channel 0 over the last frames of the audio (whole periods). */
double sineAmplitude (const Audio& audio, double frequency, int64_t frames)
{
	// Correlates channel 0 with a sine and a cosine at the frequency. A sine of amplitude A gives
	// sums of about A × frames / 2, so 2 × hypot / frames recovers A when the window holds whole
	// periods.
	double sine = 0.0;
	double cosine = 0.0;
	// Only the last frames are used, which skips the filters' start-up.
	for (int64_t i = audio.frames () - frames; i < audio.frames (); ++i)
	{
		const double phase = 2.0 * M_PI * frequency * double (i) / audio.sampleRate;
		sine += audio.sample (i, 0) * std::sin (phase);
		cosine += audio.sample (i, 0) * std::cos (phase);
	}
	return 2.0 * std::hypot (sine, cosine) / double (frames);
}

TEST_F (Render, ListenPlaysOnlyTheBandsRegion)
{
	// 100 Hz and 1 kHz at 0.25 each. The listen filters' gains at the other tone come from
	// their analogue prototypes at the prewarped frequency.
	Audio tones {48000, 2, SF_FORMAT_FLOAT, {}};
	// Both channels carry the same two tones, one second long. The peak is at most 0.5.
	for (int i = 0; i < 48000; ++i)
		tones.samples.insert (tones.samples.end (), 2,
		                      0.25 * (std::sin (2.0 * M_PI * 100.0 * i / 48000.0) +
		                              std::sin (2.0 * M_PI * 1000.0 * i / 48000.0)));
	writeWav (path ("input.wav"), tones);
	// tan(π f / fs) is the bilinear transform's prewarped frequency. The lambda returns it
	// relative to the filter's centre or corner.
	const auto prewarped = [] (double hz, double centre) {
		return std::tan (M_PI * hz / 48000.0) / std::tan (M_PI * centre / 48000.0);
	};
	const double w = prewarped (100.0, 1000.0);
	// Magnitude of an analogue band pass with Q 4 at normalised frequency w. Here w ≈ 0.0999,
	// which gives about 0.0252, roughly -32 dB.
	const double bandPassAt100 = (w / 4.0) / std::hypot (1.0 - w * w, w / 4.0);
	// Second-order Butterworth magnitude 1 / sqrt(1 + w^4). At 1 kHz against a 100 Hz corner, w ≈
	// 10, which gives about 0.01, roughly -40 dB.
	const double lowPassAt1k = 1.0 / std::sqrt (1.0 + std::pow (prewarped (1000.0, 100.0), 4.0));

	struct ListenCase
	{
		std::vector<std::string> options;
		double gainAt100;
		double gainAt1k;
	};
	// The expected gains leave out the bands' own Gain settings, so the listen output follows only
	// the band's frequency region. The LF corner sits at 100 Hz, where the gain is 1/√2 (-3 dB).
	for (const ListenCase& c :
	     {ListenCase {{"--listen", "MF2", "Gain_MF2=6", "Freq_MF2=1k", "Q_MF2=4"}, bandPassAt100, 1.0},
	      ListenCase {{"--listen", "LF", "Gain_LF=-6", "Freq_LF=100"}, 1.0 / std::sqrt (2.0), lowPassAt1k}})
	{
		SCOPED_TRACE (c.options[1]);
		std::vector<std::string> arguments {"render", path ("input.wav"), "-o", path ("output.wav")};
		arguments.insert (arguments.end (), c.options.begin (), c.options.end ());
		const ToolRun run = runTool (arguments);
		ASSERT_EQ (run.exitCode, 0) << run.err;
		// c.options[1] is the band name, which the tool echoes on stdout.
		EXPECT_NE (run.out.find ("listening to " + c.options[1]), std::string::npos) << run.out;
		const Audio output = readWav (path ("output.wav"));
		// The last 24000 frames (half a second) hold 50 whole periods of 100 Hz and 500 of 1 kHz.
		// The tolerance is 0.1 dB.
		EXPECT_NEAR (20.0 * std::log10 (sineAmplitude (output, 100.0, 24000) / 0.25),
		             20.0 * std::log10 (c.gainAt100), 0.1);
		EXPECT_NEAR (20.0 * std::log10 (sineAmplitude (output, 1000.0, 24000) / 0.25),
		             20.0 * std::log10 (c.gainAt1k), 0.1);
	}
}

} // namespace
} // namespace kvclitest
