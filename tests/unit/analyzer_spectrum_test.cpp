// The spectrum analysis: FFT length per rate, levels calibrated to dBFS, the floor for
// silence, the fall of held levels, and the drawing's band levels and tilt.
#include "analyzer/spectrumanalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<float> sine (double frequency, double dbfs, double rate, size_t count)
{
	std::vector<float> samples (count);
	const double amplitude = std::pow (10.0, dbfs / 20.0);
	for (size_t i = 0; i < count; ++i)
		samples[i] = static_cast<float> (amplitude * std::sin (kTwoPi * frequency * static_cast<double> (i) / rate));
	return samples;
}

void feedBoth (SpectrumAnalyzer& analyzer, const std::vector<float>& samples)
{
	analyzer.feed (samples.data (), samples.data (), samples.size ());
}

/** The frequencies of a display's pixel columns from 20 Hz to 20 kHz, at their centres. */
std::vector<double> columnFrequencies (size_t columns)
{
	std::vector<double> frequencies (columns);
	for (size_t column = 0; column < columns; ++column)
		frequencies[column] = 20.0 * std::pow (1000.0, (double (column) + 0.5) / double (columns));
	return frequencies;
}

size_t loudestBin (const SpectrumAnalyzer& analyzer, SpectrumChannel channel)
{
	size_t loudest = 0;
	for (size_t bin = 1; bin < analyzer.binCount (); ++bin)
		if (analyzer.binLevel (channel, bin) > analyzer.binLevel (channel, loudest))
			loudest = bin;
	return loudest;
}

TEST (SpectrumAnalyzer, FftLengthSeparatesNotesAtEveryRate)
{
	const struct
	{
		double rate;
		size_t size;
	} cases[] = {{22050.0, 4096}, {44100.0, 4096}, {48000.0, 4096}, {88200.0, 8192},
	             {96000.0, 8192}, {176400.0, 16384}, {192000.0, 16384}, {384000.0, 16384}};
	for (const auto& c : cases)
	{
		SpectrumAnalyzer analyzer;
		analyzer.configure (c.rate);
		EXPECT_EQ (analyzer.fftSize (), c.size) << c.rate;
		if (c.rate <= 192000.0)
			EXPECT_LT (analyzer.binWidth (), 12.0) << c.rate;
	}
}

TEST (SpectrumAnalyzer, SineReadsItsLevelInItsBin)
{
	// Between two bins the Hann window loses up to 1.42 dB.
	constexpr double kScalloping = 1.5;
	const struct
	{
		double rate;
		double frequency;
		double dbfs;
	} cases[] = {{48000.0, 1000.0, -12.0}, {44100.0, 1000.0, -12.0}, {96000.0, 440.0, -30.0},
	             {192000.0, 5000.0, -3.0}, {48000.0, 15000.0, -60.0}};
	for (const auto& c : cases)
	{
		SpectrumAnalyzer analyzer;
		analyzer.configure (c.rate);
		feedBoth (analyzer, sine (c.frequency, c.dbfs, c.rate, analyzer.fftSize () * 2));
		const double expectedBin = c.frequency / analyzer.binWidth ();
		for (auto channel : {SpectrumChannel::input, SpectrumChannel::output})
		{
			const size_t bin = loudestBin (analyzer, channel);
			EXPECT_NEAR (static_cast<double> (bin), expectedBin, 1.0) << c.rate << " " << c.frequency;
			EXPECT_NEAR (analyzer.binLevel (channel, bin), c.dbfs, kScalloping) << c.rate << " " << c.frequency;
		}
	}
}

TEST (SpectrumAnalyzer, SilenceReadsTheFloor)
{
	SpectrumAnalyzer analyzer;
	analyzer.configure (48000.0);
	feedBoth (analyzer, std::vector<float> (20000, 0.0f));
	EXPECT_GT (analyzer.frames (), 10u);
	for (size_t bin = 0; bin < analyzer.binCount (); ++bin)
		ASSERT_EQ (analyzer.binLevel (SpectrumChannel::output, bin), SpectrumAnalyzer::kFloorDb) << bin;
	const std::vector<double> frequencies {20.0, 1000.0, 20000.0};
	std::vector<float> levels (3);
	analyzer.readSmoothed (SpectrumChannel::input, frequencies.data (), 3, levels.data ());
	for (size_t i = 0; i < 3; ++i)
		EXPECT_EQ (levels[i], static_cast<float> (SpectrumAnalyzer::kFloorDb)) << frequencies[i];
}

TEST (SpectrumAnalyzer, LevelsRiseAtOnceAndFallAt20DbPerSecond)
{
	constexpr double rate = 48000.0;
	SpectrumAnalyzer analyzer;
	analyzer.configure (rate);
	feedBoth (analyzer, sine (1000.0, -6.0, rate, 8192));
	const size_t bin = loudestBin (analyzer, SpectrumChannel::output);
	const double loud = analyzer.binLevel (SpectrumChannel::output, bin);
	EXPECT_NEAR (loud, -6.0, 1.0);
	// The tone leaves the window within one FFT length; from there the held level falls.
	feedBoth (analyzer, std::vector<float> (4096, 0.0f));
	const double start = analyzer.binLevel (SpectrumChannel::output, bin);
	feedBoth (analyzer, std::vector<float> (static_cast<size_t> (rate), 0.0f));
	EXPECT_NEAR (start - analyzer.binLevel (SpectrumChannel::output, bin), 20.0, 0.5);
	// Long silence ends at the floor, not in ever smaller (and slower, subnormal) numbers.
	feedBoth (analyzer, std::vector<float> (static_cast<size_t> (8 * rate), 0.0f));
	EXPECT_EQ (analyzer.binLevel (SpectrumChannel::output, bin), SpectrumAnalyzer::kFloorDb);
}

TEST (SpectrumAnalyzer, AverageHoldTakesTheMeanPowerOfTheWholeStream)
{
	constexpr double rate = 48000.0;
	SpectrumAnalyzer analyzer;
	analyzer.configure (rate, SpectrumHold::average);
	// A tone for half of the analyses and silence for the other half: half the power, -3 dB.
	feedBoth (analyzer, sine (1000.0, -12.0, rate, 48000));
	feedBoth (analyzer, std::vector<float> (48000, 0.0f));
	const size_t bin = loudestBin (analyzer, SpectrumChannel::input);
	EXPECT_NEAR (analyzer.binLevel (SpectrumChannel::input, bin), -15.0, 1.0);
}

TEST (SpectrumAnalyzer, WhiteNoiseRisesWithItsBandsWidthAndTheTilt)
{
	constexpr double rate = 48000.0;
	SpectrumAnalyzer analyzer;
	analyzer.configure (rate);
	// White noise has the same power in every bin; a band an octave up is twice as wide.
	std::mt19937 generator (7);
	std::normal_distribution<float> noise (0.0f, 0.1f);
	std::vector<float> samples (4096 * 8);
	for (float& sample : samples)
		sample = noise (generator);
	feedBoth (analyzer, samples);
	const double perOctave = 10.0 * std::log10 (2.0) + SpectrumAnalyzer::kTiltDbPerOctave;
	const std::vector<double> frequencies {1000.0, 2000.0, 8000.0};
	std::vector<float> levels (3);
	analyzer.readSmoothed (SpectrumChannel::output, frequencies.data (), 3, levels.data ());
	EXPECT_NEAR (levels[1] - levels[0], perOctave, 2.0);
	EXPECT_NEAR (levels[2] - levels[1], 2.0 * perOctave, 1.5);
}

/** Settings of a length step and a tilt, the rest at the defaults. */
SpectrumSettings settingsOf (int lengthStep, double tiltDbPerOctave)
{
	SpectrumSettings settings;
	settings.lengthStep = lengthStep;
	settings.tiltDbPerOctave = tiltDbPerOctave;
	return settings;
}

/** Long enough for the onset's splatter, held and falling at the default 20 dB/s, to fall by
    60 dB, so that what is read is the steady sine's. */
constexpr double kSteadySeconds = 3.0;

/** The highest level the editor's plot draws, at 100 % and at 200 %. */
double drawnPeak (const SpectrumAnalyzer& analyzer)
{
	double peak = SpectrumAnalyzer::kFloorDb;
	for (const size_t columns : {size_t (761), size_t (1522)})
	{
		const std::vector<double> frequencies = columnFrequencies (columns);
		std::vector<float> levels (columns);
		analyzer.readCurve (SpectrumChannel::output, frequencies.data (), columns, levels.data ());
		peak = std::max (peak, double (*std::max_element (levels.begin (), levels.end ())));
	}
	return peak;
}

double readAt (const SpectrumAnalyzer& analyzer, double frequency)
{
	float level = 0.0f;
	analyzer.readSmoothed (SpectrumChannel::output, &frequency, 1, &level);
	return level;
}

TEST (SpectrumAnalyzer, SineAtThePivotPeaksAtItsLevelAtEveryResolutionRateAndTilt)
{
	// Low, medium and high resolution at two rates: 1 kHz falls at a different place between
	// two bins in each.
	const struct
	{
		double rate;
		int lengthStep;
	} cases[] = {{44100.0, -1}, {44100.0, 0}, {44100.0, 1}, {96000.0, -1}, {96000.0, 0}, {96000.0, 1}};
	for (const auto& c : cases)
		for (const double dbfs : {-6.0, -12.0, -24.0})
		{
			SCOPED_TRACE (std::to_string (c.rate) + " Hz, length step " + std::to_string (c.lengthStep) + ", " +
			              std::to_string (dbfs) + " dBFS");
			SpectrumAnalyzer analyzer;
			analyzer.setSettings (settingsOf (c.lengthStep, 0.0));
			analyzer.configure (c.rate);
			feedBoth (analyzer, sine (SpectrumAnalyzer::kTiltPivotHz, dbfs, c.rate, size_t (kSteadySeconds * c.rate)));
			// A new tilt keeps what is held.
			for (const double tilt : {0.0, -3.0, 1.5, 4.5})
			{
				analyzer.setSettings (settingsOf (c.lengthStep, tilt));
				EXPECT_NEAR (readAt (analyzer, SpectrumAnalyzer::kTiltPivotHz), dbfs, 0.5) << "tilt " << tilt;
				EXPECT_NEAR (drawnPeak (analyzer), dbfs, 0.5) << "tilt " << tilt;
			}
		}
}

TEST (SpectrumAnalyzer, SineAnywhereReadsItsLevelUntilted)
{
	// On a bin and halfway between two, where the window loses most in a bin; low tones where
	// 1/6 octave is narrower than three bins, and high ones.
	const struct
	{
		double rate;
		int lengthStep;
		double bin;
		double dbfs;
	} cases[] = {{48000.0, 0, 4.0, -12.0},    {48000.0, 0, 4.5, -12.0},   {48000.0, 0, 427.0, -30.0},
	             {48000.0, 0, 427.5, -30.0},  {44100.0, -1, 5.5, -6.0},   {44100.0, -1, 700.5, -6.0},
	             {96000.0, 1, 10.5, -24.0},   {96000.0, 1, 2560.5, -24.0}};
	for (const auto& c : cases)
	{
		SpectrumAnalyzer analyzer;
		analyzer.setSettings (settingsOf (c.lengthStep, 0.0));
		analyzer.configure (c.rate);
		const double frequency = c.bin * analyzer.binWidth ();
		SCOPED_TRACE (std::to_string (frequency) + " Hz at " + std::to_string (c.rate) + " Hz");
		feedBoth (analyzer, sine (frequency, c.dbfs, c.rate, size_t (kSteadySeconds * c.rate)));
		EXPECT_NEAR (readAt (analyzer, frequency), c.dbfs, 0.5);
		EXPECT_NEAR (drawnPeak (analyzer), c.dbfs, 0.5);
	}
}

TEST (SpectrumAnalyzer, WhiteNoiseReadsItsPowerPerBand)
{
	// Noise of sigma per sample spreads its power sigma^2 evenly from 0 to rate/2: a band of
	// B Hz holds sigma^2 * 2B / rate of it, and reads as a sine of that power, whose amplitude
	// squared is twice its mean square. The band is 1/6 octave, or three bins where that is
	// narrower (100 Hz here).
	constexpr double sigma = 0.1;
	const struct
	{
		double rate;
		int lengthStep;
		double frequency;
	} cases[] = {{48000.0, 0, 1000.0},  {48000.0, 0, 8000.0}, {48000.0, 0, 100.0},
	             {44100.0, -1, 1000.0}, {96000.0, 1, 1000.0}, {96000.0, 0, 20000.0}};
	for (const auto& c : cases)
	{
		SpectrumAnalyzer analyzer;
		analyzer.setSettings (settingsOf (c.lengthStep, 0.0));
		analyzer.configure (c.rate, SpectrumHold::average);
		std::mt19937 generator (5);
		std::normal_distribution<float> noise (0.0f, float (sigma));
		std::vector<float> samples (size_t (1) << 20);
		for (float& sample : samples)
			sample = noise (generator);
		feedBoth (analyzer, samples);
		const double sixthOctave = c.frequency * (std::exp2 (1.0 / 12.0) - std::exp2 (-1.0 / 12.0));
		const double bandHz = std::max (sixthOctave, 3.0 * c.rate / double (analyzer.fftSize ()));
		const double bandMeanSquare = sigma * sigma * 2.0 * bandHz / c.rate;
		EXPECT_NEAR (readAt (analyzer, c.frequency), 10.0 * std::log10 (2.0 * bandMeanSquare), 0.5)
		    << c.frequency << " Hz at " << c.rate << " Hz, length step " << c.lengthStep;
	}
}

// The columns of the editor's plot at 100 % and at 200 %.
constexpr size_t kColumnCounts[] = {761, 1522};

TEST (SpectrumAnalyzer, CurveRunsStraightBetweenBinsWhereColumnsAreCloserThanBins)
{
	constexpr double rate = 48000.0;
	SpectrumAnalyzer analyzer;
	analyzer.configure (rate);
	// Noise with low tones on it: neighbouring low bins differ by tens of dB.
	std::mt19937 generator (3);
	std::normal_distribution<float> noise (0.0f, 0.01f);
	std::vector<float> samples = sine (47.0, -6.0, rate, 4096 * 4);
	const std::vector<float> second = sine (131.0, -20.0, rate, samples.size ());
	for (size_t i = 0; i < samples.size (); ++i)
		samples[i] += second[i] + noise (generator);
	feedBoth (analyzer, samples);

	const double binWidth = analyzer.binWidth ();
	auto knotDb = [&] (size_t bin) {
		const double frequency = double (bin) * binWidth;
		float level = 0.0f;
		analyzer.readSmoothed (SpectrumChannel::output, &frequency, 1, &level);
		return double (level);
	};
	for (const size_t columns : kColumnCounts)
	{
		const std::vector<double> frequencies = columnFrequencies (columns);
		std::vector<float> levels (columns);
		analyzer.readCurve (SpectrumChannel::output, frequencies.data (), columns, levels.data ());
		// From column to column the level changes no faster, along log frequency, than the
		// straight line between the bins around them: no flat runs ended by jumps.
		size_t checked = 0;
		for (size_t column = 0; column + 1 < columns && frequencies[column + 1] - frequencies[column] < binWidth; ++column)
		{
			const auto firstBin = static_cast<size_t> (frequencies[column] / binWidth);
			const auto lastBin = static_cast<size_t> (frequencies[column + 1] / binWidth) + 1;
			double steepest = 0.0;
			for (size_t bin = firstBin; bin < lastBin; ++bin)
				steepest = std::max (steepest, std::abs (knotDb (bin + 1) - knotDb (bin)) /
				                                   std::log (double (bin + 1) / double (bin)));
			const double step = std::abs (double (levels[column + 1]) - double (levels[column]));
			ASSERT_LE (step, steepest * std::log (frequencies[column + 1] / frequencies[column]) + 1e-3)
			    << columns << " columns, " << frequencies[column] << " Hz";
			++checked;
		}
		EXPECT_GT (checked, columns / 3) << "columns lie closer than bins up to about 1 kHz";
		// Where columns lie a bin or more apart the smoothing's level stands as it was.
		std::vector<float> smoothed (columns);
		analyzer.readSmoothed (SpectrumChannel::output, frequencies.data (), columns, smoothed.data ());
		EXPECT_EQ (levels.back (), smoothed.back ());
	}
}

TEST (SpectrumAnalyzer, CurvePeaksAtALowTonesColumnAndLevel)
{
	constexpr double rate = 48000.0;
	for (const double frequency : {46.875, 70.3125, 117.1875})
		for (const size_t columns : kColumnCounts)
		{
			SCOPED_TRACE (std::to_string (frequency) + " Hz, " + std::to_string (columns) + " columns");
			SpectrumAnalyzer analyzer;
			analyzer.configure (rate);
			feedBoth (analyzer, sine (frequency, -12.0, rate, 4096 * 2));
			const std::vector<double> frequencies = columnFrequencies (columns);
			std::vector<float> levels (columns);
			analyzer.readCurve (SpectrumChannel::output, frequencies.data (), columns, levels.data ());
			const auto peak = static_cast<size_t> (std::max_element (levels.begin (), levels.end ()) - levels.begin ());
			const double columnStep = std::log (frequencies[1] / frequencies[0]);
			EXPECT_LE (std::abs (std::log (frequencies[peak] / frequency)), columnStep);
			float level = 0.0f;
			analyzer.readSmoothed (SpectrumChannel::output, &frequency, 1, &level);
			EXPECT_NEAR (levels[peak], level, 0.5);
		}
}

} // namespace
} // namespace kv
