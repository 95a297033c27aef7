// The analyzer's choices as the analysis takes them: each speed's fall, each resolution's
// length and sharpness, each tilt's slope, and the settings file that keeps them beside the zoom.
#include "editor/analyzerchoices.h"
#include "editor/editorsettings.h"
#include "editor/zoomsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <vector>

namespace kv {
namespace {

constexpr double kRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

std::vector<float> sine (double frequency, double dbfs, size_t count)
{
	std::vector<float> samples (count);
	const double amplitude = std::pow (10.0, dbfs / 20.0);
	for (size_t i = 0; i < count; ++i)
		samples[i] = static_cast<float> (amplitude * std::sin (kTwoPi * frequency * double (i) / kRate));
	return samples;
}

/** Noise whose power falls by slopeDb per octave: random-phase components at every frequency
    of a period of count samples (count a power of two), summed by a plain radix-2 inverse FFT. */
std::vector<float> slopedNoise (double slopeDb, size_t count, unsigned seed)
{
	std::mt19937 generator (seed);
	std::uniform_real_distribution<double> phase (0.0, kTwoPi);
	std::vector<std::complex<double>> spectrum (count);
	for (size_t k = 1; k < count / 2; ++k)
	{
		const double amplitude = std::pow (double (k), -slopeDb / (20.0 * std::log10 (2.0)));
		spectrum[k] = std::polar (amplitude, phase (generator));
		spectrum[count - k] = std::conj (spectrum[k]);
	}
	// In-place iterative FFT with a positive exponent.
	for (size_t i = 1, j = 0; i < count; ++i)
	{
		size_t bit = count >> 1;
		for (; j & bit; bit >>= 1)
			j ^= bit;
		j ^= bit;
		if (i < j)
			std::swap (spectrum[i], spectrum[j]);
	}
	for (size_t length = 2; length <= count; length <<= 1)
	{
		const std::complex<double> step = std::polar (1.0, kTwoPi / double (length));
		for (size_t start = 0; start < count; start += length)
		{
			std::complex<double> turn = 1.0;
			for (size_t i = 0; i < length / 2; ++i, turn *= step)
			{
				const std::complex<double> even = spectrum[start + i];
				const std::complex<double> odd = spectrum[start + i + length / 2] * turn;
				spectrum[start + i] = even + odd;
				spectrum[start + i + length / 2] = even - odd;
			}
		}
	}
	double peak = 0.0;
	for (const auto& value : spectrum)
		peak = std::max (peak, std::fabs (value.real ()));
	std::vector<float> samples (count);
	for (size_t i = 0; i < count; ++i)
		samples[i] = static_cast<float> (0.5 * spectrum[i].real () / peak);
	return samples;
}

void feedBoth (SpectrumAnalyzer& analyzer, const std::vector<float>& samples)
{
	analyzer.feed (samples.data (), samples.data (), samples.size ());
}

void configureFor (SpectrumAnalyzer& analyzer, const AnalyzerChoices& choices, SpectrumHold hold = SpectrumHold::falling)
{
	analyzer.setSettings (spectrumSettingsFor (choices));
	analyzer.configure (kRate, hold);
}

size_t loudestBin (const SpectrumAnalyzer& analyzer)
{
	size_t loudest = 0;
	for (size_t bin = 1; bin < analyzer.binCount (); ++bin)
		if (analyzer.binLevel (SpectrumChannel::output, bin) > analyzer.binLevel (SpectrumChannel::output, loudest))
			loudest = bin;
	return loudest;
}

TEST (AnalyzerChoices, EachSpeedFallsAtItsRate)
{
	const std::pair<AnalyzerSpeed, double> cases[] = {
	    {AnalyzerSpeed::fast, 60.0}, {AnalyzerSpeed::medium, 30.0}, {AnalyzerSpeed::slow, 10.0}};
	for (const auto& [speed, dbPerSecond] : cases)
	{
		AnalyzerChoices choices;
		choices.speed = speed;
		SpectrumAnalyzer analyzer;
		configureFor (analyzer, choices);
		feedBoth (analyzer, sine (1000.0, -6.0, 8192));
		const size_t bin = loudestBin (analyzer);
		// The tone leaves the window within one FFT length; from there the held level falls.
		feedBoth (analyzer, std::vector<float> (analyzer.fftSize (), 0.0f));
		const double start = analyzer.binLevel (SpectrumChannel::output, bin);
		feedBoth (analyzer, std::vector<float> (size_t (kRate / 2), 0.0f));
		const double measured = 2.0 * (start - analyzer.binLevel (SpectrumChannel::output, bin));
		EXPECT_NEAR (measured, dbPerSecond, 0.1 * dbPerSecond) << optionFor (kSpeedOptions, speed).word;
	}
	EXPECT_EQ (AnalyzerChoices ().speed, AnalyzerSpeed::medium);
}

TEST (AnalyzerChoices, ResolutionSetsTheLengthWithinTheRingsLimit)
{
	const struct
	{
		double rate;
		AnalyzerResolution resolution;
		size_t size;
	} cases[] = {{48000.0, AnalyzerResolution::low, 2048},     {48000.0, AnalyzerResolution::medium, 4096},
	             {48000.0, AnalyzerResolution::high, 8192},    {96000.0, AnalyzerResolution::high, 16384},
	             {192000.0, AnalyzerResolution::low, 8192},    {192000.0, AnalyzerResolution::high, 16384},
	             {22050.0, AnalyzerResolution::low, 2048}};
	for (const auto& c : cases)
	{
		AnalyzerChoices choices;
		choices.resolution = c.resolution;
		SpectrumAnalyzer analyzer;
		analyzer.setSettings (spectrumSettingsFor (choices));
		analyzer.configure (c.rate);
		EXPECT_EQ (analyzer.fftSize (), c.size) << c.rate << " " << optionFor (kResolutionOptions, c.resolution).word;
	}
}

TEST (AnalyzerChoices, HigherResolutionDrawsANarrowerPeak)
{
	// The drawn width of a 1 kHz tone where it stands within 20 dB of its peak.
	auto peakWidthHz = [] (AnalyzerResolution resolution) {
		AnalyzerChoices choices;
		choices.resolution = resolution;
		SpectrumAnalyzer analyzer;
		configureFor (analyzer, choices);
		feedBoth (analyzer, sine (1000.0, -12.0, 32768));
		std::vector<double> frequencies;
		for (double hz = 500.0; hz < 2000.0; hz += 1.0)
			frequencies.push_back (hz);
		std::vector<float> levels (frequencies.size ());
		analyzer.readCurve (SpectrumChannel::output, frequencies.data (), frequencies.size (), levels.data ());
		const float peak = *std::max_element (levels.begin (), levels.end ());
		return double (std::count_if (levels.begin (), levels.end (), [peak] (float level) { return level > peak - 20.0f; }));
	};
	const double low = peakWidthHz (AnalyzerResolution::low);
	const double medium = peakWidthHz (AnalyzerResolution::medium);
	const double high = peakWidthHz (AnalyzerResolution::high);
	EXPECT_LT (high, 0.9 * medium);
	EXPECT_LT (medium, 0.9 * low);
}

TEST (AnalyzerChoices, TiltReadsNoiseOfItsSlopeFlat)
{
	// The drawn slope from 500 Hz to 16 kHz (five octaves, all above where the band is wider
	// than 1/6 octave) of noise falling by its slope: flat where the tilt matches it, the
	// difference where it does not.
	const struct
	{
		double noiseSlopeDb;
		AnalyzerTilt tilt;
		double drawnSlopeDb;
	} cases[] = {{0.0, AnalyzerTilt::white, 0.0},  {3.0, AnalyzerTilt::pink, 0.0},   {4.5, AnalyzerTilt::steep, 0.0},
	             {3.0, AnalyzerTilt::white, -3.0}, {0.0, AnalyzerTilt::steep, 4.5},  {4.5, AnalyzerTilt::pink, -1.5}};
	for (const auto& c : cases)
	{
		AnalyzerChoices choices;
		choices.tilt = c.tilt;
		SpectrumAnalyzer analyzer;
		configureFor (analyzer, choices, SpectrumHold::average);
		feedBoth (analyzer, slopedNoise (c.noiseSlopeDb, 1 << 18, 11));
		const double frequencies[] = {500.0, 16000.0};
		float levels[2];
		analyzer.readSmoothed (SpectrumChannel::output, frequencies, 2, levels);
		EXPECT_NEAR ((levels[1] - levels[0]) / 5.0, c.drawnSlopeDb, 0.3)
		    << c.noiseSlopeDb << " dB/oct noise at tilt " << optionFor (kTiltOptions, c.tilt).word;
	}
}

class EditorSettingsFile : public testing::Test
{
protected:
	void SetUp () override
	{
		std::filesystem::remove_all (folder);
		std::filesystem::create_directories (folder);
	}
	void write (const std::string& bytes) { std::ofstream (folder / "editor.conf", std::ios::binary | std::ios::trunc) << bytes; }

	const std::filesystem::path folder = std::filesystem::temp_directory_path () / "kv-editor-settings";
	const std::string path = (folder / "editor.conf").u8string ();
};

TEST_F (EditorSettingsFile, EachEntryIsReadOnItsOwn)
{
	AnalyzerChoices chosen;
	chosen.speed = AnalyzerSpeed::fast;
	chosen.resolution = AnalyzerResolution::high;
	chosen.tilt = AnalyzerTilt::steep;
	chosen.sides = AnalyzerSides::input;
	const AnalyzerChoices defaults;
	AnalyzerChoices slowOnly;
	slowOnly.speed = AnalyzerSpeed::slow;
	const struct
	{
		std::string bytes;
		std::optional<double> zoom;
		AnalyzerChoices analyzer;
	} cases[] = {
	    // The file earlier versions wrote: its zoom, the analyzer's defaults.
	    {"zoom=150\n", 1.5, defaults},
	    {"zoom=125\nanalyzer-speed=fast\nanalyzer-resolution=high\nanalyzer-tilt=steep\nanalyzer-sides=input\n", 1.25, chosen},
	    {"analyzer-speed=slow\n", std::nullopt, slowOnly},
	    // A garbled or doubled entry loses only itself; unknown keys are passed over.
	    {"zoom=175\nanalyzer-speed=slow\n", std::nullopt, slowOnly},
	    {"zoom=200\nanalyzer-speed=slow\nanalyzer-tilt=6\nanalyzer-sides=both\nanalyzer-sides=input\n", 2.0, slowOnly},
	    {"future-key=1\nzoom=100\nanalyzer-speed=slow\n", 1.0, slowOnly},
	    {"analyzer-speed=SLOW\nanalyzer-speed\n", std::nullopt, defaults},
	    {"analyzer-speed=slow\n" + std::string (5000, '#'), std::nullopt, defaults},
	};
	for (const auto& c : cases)
	{
		write (c.bytes);
		const EditorSettings settings = readEditorSettings (path);
		EXPECT_EQ (settings.zoom, c.zoom) << c.bytes.substr (0, 60);
		EXPECT_TRUE (settings.analyzer == c.analyzer) << c.bytes.substr (0, 60);
	}
}

TEST_F (EditorSettingsFile, ZoomAndAnalyzerChoicesKeepEachOther)
{
	write ("zoom=150\n");
	EditorSettings settings = readEditorSettings (path);
	settings.analyzer.tilt = AnalyzerTilt::white;
	ASSERT_TRUE (writeEditorSettings (path, settings));
	EXPECT_EQ (readZoomSetting (path), 1.5);
	ASSERT_TRUE (writeZoomSetting (path, 2.0));
	EXPECT_EQ (readEditorSettings (path).analyzer.tilt, AnalyzerTilt::white);
	EXPECT_EQ (readEditorSettings (path).zoom, 2.0);
	// Without a zoom chosen none is written, so the display's own default still applies.
	EditorSettings noZoom;
	ASSERT_TRUE (writeEditorSettings (path, noZoom));
	EXPECT_EQ (readZoomSetting (path), std::nullopt);
}

#if defined(_WIN32)
// Windows keeps the file in the user's roaming application data, whose kv-quill folder a first
// save makes; the zoom there is the host's, so a save of the choices writes none.
TEST (EditorSettingsFileOnWindows, ChoicesSurviveInTheUsersApplicationData)
{
	const std::string path = editorSettingsPath ();
	ASSERT_FALSE (path.empty ());
	const std::filesystem::path folder = std::filesystem::u8path (path).parent_path ();
	std::filesystem::remove_all (folder);
	EditorSettings settings;
	settings.analyzer.speed = AnalyzerSpeed::slow;
	settings.analyzer.sides = AnalyzerSides::output;
	ASSERT_TRUE (writeEditorSettings (path, settings));
	const EditorSettings read = readEditorSettings (editorSettingsPath ());
	EXPECT_TRUE (read.analyzer == settings.analyzer);
	EXPECT_EQ (read.zoom, std::nullopt);
	std::filesystem::remove_all (folder);
}
#endif

} // namespace
} // namespace kv
