// The spectrum analysis: FFT length per rate, levels calibrated to dBFS, the floor for
// silence, the fall of held levels, and the drawing's smoothing and tilt.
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
		EXPECT_LT (levels[i], -120.0f) << frequencies[i];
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

TEST (SpectrumAnalyzer, DrawingIsSmoothedAndTiltedForPinkNoise)
{
	constexpr double rate = 48000.0;
	SpectrumAnalyzer analyzer;
	analyzer.configure (rate);
	// White noise has the same power in every bin: the drawing rises by the tilt alone.
	std::mt19937 generator (7);
	std::normal_distribution<float> noise (0.0f, 0.1f);
	std::vector<float> samples (4096 * 8);
	for (float& sample : samples)
		sample = noise (generator);
	feedBoth (analyzer, samples);
	const std::vector<double> frequencies {1000.0, 2000.0, 8000.0};
	std::vector<float> levels (3);
	analyzer.readSmoothed (SpectrumChannel::output, frequencies.data (), 3, levels.data ());
	EXPECT_NEAR (levels[1] - levels[0], SpectrumAnalyzer::kTiltDbPerOctave, 2.0);
	EXPECT_NEAR (levels[2] - levels[1], 2.0 * SpectrumAnalyzer::kTiltDbPerOctave, 1.5);
	// A sine's power is averaged over the band's bins (about ten at 1 kHz): the drawing shows it
	// below its level, by about the band's width.
	analyzer.configure (rate);
	feedBoth (analyzer, sine (1000.0, -12.0, rate, 8192));
	const double pivot = 1000.0;
	float level = 0.0f;
	analyzer.readSmoothed (SpectrumChannel::output, &pivot, 1, &level);
	EXPECT_LT (level, -12.0f);
	EXPECT_GT (level, -24.0f);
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
