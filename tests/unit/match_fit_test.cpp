// The tone match's fit on spectra built from the engine's own curves: a curve the bands can
// draw comes back, one they cannot gives the best they can with an honest residual, the options
// hold, the same input gives the same bytes, and bad input is refused with a reason.
#include "match/tonematch.h"

#include "match/matchtarget.h"

#include "engine/eqengine.h"
#include "engine/magnituderesponse.h"
#include "engine/parameterranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kv {
namespace {

constexpr double kRate = 48000.0;
constexpr size_t kBins = 2049;  // a 4096-point analysis
constexpr double kSourcePower = 1e-4;  // -40 dB per bin, far above silence

struct Band
{
	int band;
	double gainDb;
	double hz;
	double q;
};

PlugParams recordOf (std::initializer_list<Band> bands, double levelDb = 0.0)
{
	PlugParams params;
	for (int b = 0; b < kNumBands; ++b)
	{
		params.bands[b].gain = 0.5;
		params.bands[b].enabled = false;
	}
	for (const Band& band : bands)
	{
		BandParams& values = params.bands[band.band];
		const ExponentialRange& range = bandFrequencyRange (band.band);
		values.gain = kBandGainRangeDb.normalized (band.gainDb);
		values.frequency = std::log (band.hz / range.min) / range.lnSpan;
		values.q = std::log (band.q) / kQRange.lnSpan;
		values.enabled = true;
	}
	params.level = kLevelRangeDb.normalized (levelDb);
	return params;
}

/** The engine's curve of a record in dB, the Level included. */
double curveDb (const PlugParams& params, double hz)
{
	EqEngine engine;
	engine.updateCoefficients (params, kRate);
	return 20.0 * std::log10 (channelMagnitudeResponse (engine, 0, hz, kRate) * engine.levelTarget);
}

LongTermSpectrum flatSpectrum ()
{
	return {kRate, std::vector<double> (kBins, kSourcePower)};
}

/** The flat source through a gain per bin. */
template <typename Gain>
LongTermSpectrum shapedSpectrum (Gain gainDb)
{
	LongTermSpectrum spectrum = flatSpectrum ();
	const double binHz = kRate / static_cast<double> (2 * (kBins - 1));
	for (size_t k = 1; k < kBins; ++k)
		spectrum.power[k] *= std::pow (10.0, 0.1 * gainDb (static_cast<double> (k) * binHz));
	return spectrum;
}

LongTermSpectrum throughRecord (const PlugParams& params)
{
	EqEngine engine;
	engine.updateCoefficients (params, kRate);
	return shapedSpectrum ([&] (double hz) {
		return 20.0 * std::log10 (channelMagnitudeResponse (engine, 0, hz, kRate) * engine.levelTarget);
	});
}

bool withinRanges (const PlugParams& params)
{
	auto inside = [] (double v) { return std::isfinite (v) && v >= 0.0 && v <= 1.0; };
	bool ok = inside (params.level) && params.range == 1.0 && !params.bypass;
	for (const BandParams& band : params.bands)
		ok = ok && inside (band.gain) && inside (band.frequency) && inside (band.q);
	return ok;
}

double bandGainDb (const PlugParams& params, int band)
{
	return kBandGainRangeDb.plain (params.bands[band].gain);
}

/** Bit for bit, field by field (the record's padding holds no value). */
bool sameBits (double x, double y)
{
	return std::memcmp (&x, &y, sizeof x) == 0;
}

bool sameBand (const BandParams& a, const BandParams& b)
{
	return sameBits (a.gain, b.gain) && sameBits (a.frequency, b.frequency) && sameBits (a.q, b.q)
	       && a.enabled == b.enabled;
}

bool sameRecord (const PlugParams& a, const PlugParams& b)
{
	bool equal = a.bypass == b.bypass && sameBits (a.level, b.level) && sameBits (a.range, b.range);
	for (int i = 0; i < kNumBands; ++i)
		equal = equal && sameBand (a.bands[i], b.bands[i]);
	return equal;
}

/** A record's curve as the match's target sees it: the source through the engine's curve at
    every bin, smoothed as the target is (unlimited). */
std::vector<double> smoothedCurveDb (const PlugParams& params)
{
	MatchTarget target;
	EXPECT_EQ (buildMatchTarget (throughRecord (params), flatSpectrum (), 1.0 / 3.0, 1e9, target), "");
	return target.targetDb;
}

/** The weighted RMS of a record's smoothed curve against the result's target. */
double residualOf (const PlugParams& params, const MatchResult& result)
{
	const std::vector<double> curve = smoothedCurveDb (params);
	double squares = 0.0;
	double weights = 0.0;
	for (size_t i = 0; i < result.frequencies.size (); ++i)
	{
		const double d = curve[i] - result.targetDb[i];
		squares += result.weights[i] * d * d;
		weights += result.weights[i];
	}
	return std::sqrt (squares / weights);
}

struct ReachableCase
{
	const char* name;
	PlugParams known;
};

TEST (MatchFit, FindsACurveTheBandsCanDraw)
{
	const ReachableCase cases[] = {
	    {"one gentle peak", recordOf ({{2, 3.0, 1000.0, 1.0}})},
	    {"low shelf cut, level up", recordOf ({{0, -6.0, 200.0, 1.0}}, 4.0)},
	    {"high shelf boost", recordOf ({{5, 8.0, 4000.0, 1.0}})},
	    {"smile", recordOf ({{0, 6.0, 120.0, 1.0}, {2, -5.0, 800.0, 1.5}, {5, 6.0, 9000.0, 1.0}})},
	    {"all six bands",
	     recordOf ({{0, 4.0, 80.0, 1.0}, {1, -4.0, 250.0, 2.0}, {2, 5.0, 900.0, 1.5},
	                {3, -6.0, 2500.0, 2.5}, {4, 4.0, 6000.0, 1.2}, {5, -5.0, 12000.0, 1.0}},
	                -3.0)},
	    {"narrowest peak", recordOf ({{3, 10.0, 3000.0, 10.0}})},
	    {"extremes", recordOf ({{0, 16.0, 20.0, 1.0}, {2, -16.0, 3000.0, 1.0}, {5, 16.0, 18000.0, 1.0}})},
	};
	for (const ReachableCase& c : cases)
	{
		SCOPED_TRACE (c.name);
		const MatchResult result = matchTone (throughRecord (c.known), flatSpectrum (), MatchOptions {});
		ASSERT_EQ (result.error, "");
		EXPECT_TRUE (withinRanges (result.params));
		double squares = 0.0;
		double worst = 0.0;
		int counted = 0;
		for (size_t i = 0; i < result.frequencies.size (); ++i)
		{
			const double hz = result.frequencies[i];
			if (hz < 40.0 || hz > 16000.0)
				continue;
			const double d = curveDb (result.params, hz) - curveDb (c.known, hz);
			squares += d * d;
			worst = std::max (worst, std::fabs (d));
			++counted;
		}
		EXPECT_LT (std::sqrt (squares / counted), 0.5);
		EXPECT_LT (worst, 1.5);
		EXPECT_NEAR (result.residualDb, residualOf (result.params, result), 0.02);
	}
}

TEST (MatchFit, GivesTheBestItCanForABrickWall)
{
	// 40 dB down above 1 kHz: no first-order shelf or peak falls so steeply.
	const LongTermSpectrum reference = shapedSpectrum ([] (double hz) { return hz < 1000.0 ? 0.0 : -40.0; });
	for (const double maxGain : {16.0, 6.0})
	{
		SCOPED_TRACE (maxGain);
		MatchOptions options;
		options.maxGainDb = maxGain;
		const MatchResult result = matchTone (reference, flatSpectrum (), options);
		ASSERT_EQ (result.error, "");
		EXPECT_TRUE (withinRanges (result.params));
		for (int b = 0; b < kNumBands; ++b)
			EXPECT_LE (std::fabs (bandGainDb (result.params, b)), maxGain + 1e-9);
		for (double v : result.fittedDb)
			EXPECT_TRUE (std::isfinite (v));
		EXPECT_NEAR (result.residualDb, residualOf (result.params, result), 0.02);
		EXPECT_GT (result.residualDb, 0.1);
		// The smoothed curve the residual compares is the source through the engine's curve,
		// within what the fit's grid (48 cells to the octave, coarser than the bins above
		// about 800 Hz) gives away on the steep flanks.
		const std::vector<double> smoothed = smoothedCurveDb (result.params);
		double worstSmoothing = 0.0;
		for (size_t i = 0; i < smoothed.size (); ++i)
			if (result.weights[i] > 0.0)
				worstSmoothing = std::max (worstSmoothing, std::fabs (result.smoothedFittedDb[i] - smoothed[i]));
		EXPECT_LT (worstSmoothing, 0.1);

		// A least-squares best: no band gets closer by a quarter dB more or less of gain.
		for (int b = 0; b < kNumBands; ++b)
			for (const double stepDb : {-0.25, 0.25})
			{
				PlugParams moved = result.params;
				moved.bands[b].gain += stepDb / kBandGainRangeDb.span ();
				if (moved.bands[b].enabled && std::fabs (bandGainDb (moved, b)) <= maxGain)
					EXPECT_GT (residualOf (moved, result), result.residualDb - 0.01) << b << " " << stepDb;
			}

		// No worse than the Level alone at its best (the target's weighted mean).
		double mean = 0.0, weights = 0.0, spread = 0.0;
		for (size_t i = 0; i < result.targetDb.size (); ++i)
		{
			mean += result.weights[i] * result.targetDb[i];
			weights += result.weights[i];
		}
		mean /= weights;
		for (size_t i = 0; i < result.targetDb.size (); ++i)
			spread += result.weights[i] * (result.targetDb[i] - mean) * (result.targetDb[i] - mean);
		EXPECT_LT (result.residualDb, 0.5 * std::sqrt (spread / weights));
	}
}

TEST (MatchFit, LeavesKeptBandsAsTheyAre)
{
	MatchOptions options;
	options.current = recordOf ({{1, 5.0, 300.0, 3.0}, {5, -2.0, 6000.0, 1.0}});
	options.current.bands[5].enabled = false;
	options.keep[1] = true;
	options.keep[5] = true;
	const PlugParams known = recordOf ({{1, 5.0, 300.0, 3.0}, {3, -6.0, 2000.0, 1.5}});
	const MatchResult result = matchTone (throughRecord (known), flatSpectrum (), options);
	ASSERT_EQ (result.error, "");
	for (const int b : {1, 5})
		EXPECT_TRUE (sameBand (result.params.bands[b], options.current.bands[b])) << b;
	EXPECT_LT (result.residualDb, 0.3);
}

TEST (MatchFit, SameInputSameBytes)
{
	const PlugParams known = recordOf ({{0, 3.0, 150.0, 1.0}, {2, -4.0, 700.0, 2.0}, {4, 3.0, 5000.0, 1.0}});
	const LongTermSpectrum reference = throughRecord (known);
	const MatchResult first = matchTone (reference, flatSpectrum (), MatchOptions {});
	const MatchResult second = matchTone (reference, flatSpectrum (), MatchOptions {});
	ASSERT_EQ (first.error, "");
	EXPECT_TRUE (sameRecord (first.params, second.params));
	EXPECT_EQ (first.fittedDb, second.fittedDb);
	EXPECT_EQ (first.residualDb, second.residualDb);
}

TEST (MatchFit, RefusesWhatItCannotMatch)
{
	const double nan = std::numeric_limits<double>::quiet_NaN ();
	LongTermSpectrum otherRate = flatSpectrum ();
	otherRate.sampleRate = 44100.0;
	LongTermSpectrum otherSize = flatSpectrum ();
	otherSize.power.resize (4097, kSourcePower);
	LongTermSpectrum withNan = flatSpectrum ();
	withNan.power[100] = nan;
	const LongTermSpectrum silent {kRate, std::vector<double> (kBins, 1e-14)};
	// Sound only in one narrow band (below two octaves of points).
	const LongTermSpectrum narrow = shapedSpectrum ([] (double hz) { return hz > 900.0 && hz < 1100.0 ? 0.0 : -200.0; });
	MatchOptions noGain;
	noGain.maxGainDb = 0.0;
	MatchOptions tooMuchGain;
	tooMuchGain.maxGainDb = 17.0;
	MatchOptions nanGain;
	nanGain.maxGainDb = nan;

	struct BadCase
	{
		const char* name;
		LongTermSpectrum reference;
		LongTermSpectrum source;
		MatchOptions options;
	};
	const BadCase cases[] = {
	    {"different rates", otherRate, flatSpectrum (), {}},
	    {"different sizes", otherSize, flatSpectrum (), {}},
	    {"empty", LongTermSpectrum {}, flatSpectrum (), {}},
	    {"not a number", flatSpectrum (), withNan, {}},
	    {"silent source", flatSpectrum (), silent, {}},
	    {"silent reference", silent, flatSpectrum (), {}},
	    {"sound in one narrow band", narrow, narrow, {}},
	    {"no gain allowed", flatSpectrum (), flatSpectrum (), noGain},
	    {"gain beyond the range", flatSpectrum (), flatSpectrum (), tooMuchGain},
	    {"gain not a number", flatSpectrum (), flatSpectrum (), nanGain},
	};
	for (const BadCase& c : cases)
	{
		const MatchResult result = matchTone (c.reference, c.source, c.options);
		EXPECT_NE (result.error, "") << c.name;
		EXPECT_TRUE (result.fittedDb.empty ()) << c.name;
	}
}

TEST (MatchFit, LongTermSpectrumReadsTheAnalyzersScale)
{
	// A full-scale sine reads 0 dB in its bin: power 1 on the spectrum's scale (a little less in
	// the mean, whose first analyses see the silence before the start).
	SpectrumAnalyzer analyzer;
	analyzer.configure (kRate, SpectrumHold::average);
	const double binHz = analyzer.binWidth ();
	std::vector<float> sine (48000), silence (48000, 0.0f);
	for (size_t i = 0; i < sine.size (); ++i)
		sine[i] = static_cast<float> (std::sin (6.283185307179586 * 100.0 * binHz * static_cast<double> (i) / kRate));
	analyzer.feed (sine.data (), silence.data (), sine.size ());
	const LongTermSpectrum input = longTermSpectrum (analyzer, SpectrumChannel::input);
	const LongTermSpectrum output = longTermSpectrum (analyzer, SpectrumChannel::output);
	EXPECT_EQ (input.sampleRate, kRate);
	ASSERT_EQ (input.power.size (), analyzer.binCount ());
	EXPECT_NEAR (10.0 * std::log10 (input.power[100]), 0.0, 0.3);
	EXPECT_NEAR (10.0 * std::log10 (output.power[100]), SpectrumAnalyzer::kFloorDb, 1e-9);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// The fitted curve of one fixed target that the bands cannot draw exactly (a tilt with a narrow
// dip), as the Linux build fits it. The Windows build's tests (under Wine) hold their fit to the
// same numbers: the two platforms' maths libraries may differ in the last bits, the curves must
// agree within 0.05 dB.
TEST (MatchFit, BothPlatformsFitTheSameCurve)
{
	const LongTermSpectrum reference = shapedSpectrum ([] (double hz) {
		const double octaves = std::log2 (hz / 1000.0);
		const double dip = std::log2 (hz / 3000.0) / 0.2;
		return std::clamp (-3.0 * octaves, -10.0, 10.0) - 12.0 * std::exp (-dip * dip);
	});
	const MatchResult result = matchTone (reference, flatSpectrum (), MatchOptions {});
	ASSERT_EQ (result.error, "");
	struct Point
	{
		double hz;
		double fittedDb;
	};
	const Point linuxFit[] = {
	    {31.5, 9.980}, {63.0, 9.937}, {125.0, 8.943}, {250.0, 6.198}, {500.0, 2.794},
	    {1000.0, -0.005}, {2000.0, -3.112}, {2500.0, -6.243}, {3000.0, -17.484}, {3500.0, -8.898},
	    {4000.0, -6.898}, {8000.0, -9.043}, {16000.0, -9.883},
	};
	for (const Point& point : linuxFit)
		EXPECT_NEAR (curveDb (result.params, point.hz), point.fittedDb, 0.05) << point.hz << " Hz";
}

} // namespace
} // namespace kv
