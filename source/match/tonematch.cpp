// The fit: Eigen's Levenberg-Marquardt over the values of the bands that are not kept and the
// Level, in normalized units within their bounds, from a few fixed starting points; the best
// result wins.
#include "match/tonematch.h"

#include "engine/parameterranges.h"
#include "match/enginecurves.h"
#include "match/matchtarget.h"

#include <Eigen/Core>
#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

/** The target reaches this many band gains either side of its mean: two bands on one spot. */
constexpr double kReachInBandGains = 2.0;
/** A gentle pull of every fitted gain towards 0 dB, relative to the weight of the points: it
    settles bands that have nothing to do (whose frequency and Q would otherwise wander) and
    costs a well-fitted band a few hundredths of a dB at most. */
constexpr double kGainPull = 0.005;
/** A band whose curve stays within this of 0 dB at every point that counts is switched off. */
constexpr double kSilentBandDb = 0.05;
/** The peaking bands' Q at the starting points: about one octave wide. */
constexpr double kStartQ = 1.4;
/** Function evaluations per start; a start usually settles in far fewer. */
constexpr int kEvaluationsPerStart = 400;
/** Peaks placed at the deviations stay half an octave apart. */
constexpr double kPeakSpacingOctaves = 0.5;

enum class Coordinate
{
	gain,
	frequency,
	q,
	level
};

/** One fitted value: which field of the record, and the normalized bounds it stays within. */
struct FreeValue
{
	Coordinate coordinate;
	int band;  // -1 for the Level
	double lowest;
	double highest;
};

double& fieldOf (PlugParams& params, const FreeValue& value)
{
	if (value.coordinate == Coordinate::level)
		return params.level;
	BandParams& band = params.bands[value.band];
	return value.coordinate == Coordinate::gain ? band.gain
	       : value.coordinate == Coordinate::frequency ? band.frequency : band.q;
}

// The fit moves unbounded variables x; each value is lowest + (highest - lowest) (1 + sin x) / 2,
// smooth everywhere and within its bounds whatever x the solver tries.
double boundedValue (const FreeValue& value, double x)
{
	return value.lowest + (value.highest - value.lowest) * 0.5 * (1.0 + std::sin (x));
}

double unboundedVariable (const FreeValue& value, double normalized)
{
	const double share = (normalized - value.lowest) / (value.highest - value.lowest);
	// Not right at a bound, where the transform's slope is 0 and the solver could not move it.
	return std::asin (std::clamp (2.0 * share - 1.0, -0.98, 0.98));
}

double normalizedGain (double gainDb)
{
	return kBandGainRangeDb.normalized (gainDb);
}

double normalizedLevel (double levelDb)
{
	return std::clamp (kLevelRangeDb.normalized (levelDb), 0.0, 1.0);
}

double normalizedFrequency (int band, double hz)
{
	const ExponentialRange& range = bandFrequencyRange (band);
	return std::clamp (std::log (hz / range.min) / range.lnSpan, 0.0, 1.0);
}

bool isPeaking (int band)
{
	return band != kLowShelfBand && band != kHighShelfBand;
}

/** The least-squares problem as Eigen's solver sees it: one row per point that counts (the
    weighted difference in dB between the target and the engine's curve smoothed as the target
    is) and one per fitted gain (the pull towards 0 dB). */
class FitProblem : public Eigen::DenseFunctor<double>
{
public:
	FitProblem (const MatchTarget& target, const PlugParams& base, std::vector<FreeValue> values,
	            double sampleRate)
	: Eigen::DenseFunctor<double> (static_cast<int> (values.size ()), rowCount (target, values)),
	  target (target), base (base), free (std::move (values)), curves (target.gridFrequencies, sampleRate),
	  probe (target.gridFrequencies, sampleRate)
	{
		for (size_t i = 0; i < target.weights.size (); ++i)
		{
			everyPoint.push_back (i);
			if (target.weights[i] > 0.0)
				counted.push_back (i);
		}
		const size_t cells = target.gridFrequencies.size ();
		bandPowers.assign (kNumBands, std::vector<double> (cells));
		probePower.resize (cells);
		gridPower.resize (cells);
		pullScale = kGainPull * std::sqrt (target.weightSum);
	}

	PlugParams record (const Eigen::VectorXd& x) const
	{
		PlugParams params = base;
		for (size_t k = 0; k < free.size (); ++k)
			fieldOf (params, free[k]) = boundedValue (free[k], x[static_cast<Eigen::Index> (k)]);
		return params;
	}

	int operator() (const Eigen::VectorXd& x, Eigen::VectorXd& rows)
	{
		measure (record (x));
		writeRows (curves, -1, rows);
		return 0;
	}

	// Forward differences, each through the engine: a changed band value designs and measures
	// that band alone, the other bands' curves are those of x.
	int df (const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian)
	{
		Eigen::VectorXd atX (values ());
		(*this) (x, atX);
		Eigen::VectorXd moved (values ());
		for (size_t k = 0; k < free.size (); ++k)
		{
			const auto column = static_cast<Eigen::Index> (k);
			const double step = variableStep (free[k], x[column]);
			Eigen::VectorXd shifted = x;
			shifted[column] += step;
			probe.design (record (shifted));
			if (free[k].band >= 0)
				probe.bandPower (free[k].band, probePower.data ());
			writeRows (probe, free[k].band, moved);
			jacobian.col (column) = (moved - atX) / step;
		}
		return 0;
	}

	/** The sum of the squared rows at x. */
	double cost (const Eigen::VectorXd& x)
	{
		Eigen::VectorXd rows (values ());
		(*this) (x, rows);
		return rows.squaredNorm ();
	}

	/** A record's curve smoothed as the target is, at every point. */
	std::vector<double> smoothedCurve (const PlugParams& params)
	{
		measure (params);
		smoothCurve (curves, -1, everyPoint);
		return smoothedDb;
	}

private:
	static int rowCount (const MatchTarget& target, const std::vector<FreeValue>& values)
	{
		const auto points = std::count_if (target.weights.begin (), target.weights.end (),
		                                   [] (double w) { return w > 0.0; });
		const auto gains = std::count_if (values.begin (), values.end (),
		                                  [] (const FreeValue& v) { return v.coordinate == Coordinate::gain; });
		return static_cast<int> (points + gains);
	}

	/** A step of x that moves the value by about 1e-5 of its range; a peaking band's
	    frequency by at least 1 Hz, since the design takes its centre in whole hertz. */
	double variableStep (const FreeValue& value, double x) const
	{
		double normalizedStep = 1e-5;
		if (value.coordinate == Coordinate::frequency && isPeaking (value.band))
		{
			const double hz = curves.bandFrequencyHz (value.band);
			normalizedStep = std::max (normalizedStep, 1.0 / (hz * kPeakingFrequencyRange.lnSpan));
		}
		const double slope = 0.5 * (value.highest - value.lowest) * std::fabs (std::cos (x));
		return std::min (normalizedStep / std::max (slope, 1e-6), 0.1);
	}

	void measure (const PlugParams& params)
	{
		curves.design (params);
		for (int b = 0; b < kNumBands; ++b)
			curves.bandPower (b, bandPowers[b].data ());
	}

	/** The smoothed curve in dB at the given points for the engine state of `from`: its
	    Level, the curves of the last measured record for every band but `movedBand`, whose
	    curve comes from the probe. */
	void smoothCurve (const EngineCurves& from, int movedBand, const std::vector<size_t>& points)
	{
		const double level = from.levelPower ();
		for (size_t g = 0; g < gridPower.size (); ++g)
		{
			double power = level;
			for (int b = 0; b < kNumBands; ++b)
				power *= b == movedBand ? probePower[g] : bandPowers[b][g];
			gridPower[g] = power;
		}
		smoothedDb.resize (target.frequencies.size ());
		for (const size_t i : points)
		{
			const double* cell = gridPower.data () + target.windowFirst[i];
			double power = 0.0;
			for (size_t s = target.shareStart[i]; s < target.shareStart[i + 1]; ++s)
				power += target.shares[s] * *cell++;
			smoothedDb[i] = 10.0 * std::log10 (power);
		}
	}

	void writeRows (const EngineCurves& from, int movedBand, Eigen::VectorXd& rows)
	{
		smoothCurve (from, movedBand, counted);
		Eigen::Index row = 0;
		for (const size_t i : counted)
			rows[row++] = std::sqrt (target.weights[i]) * (smoothedDb[i] - target.targetDb[i]);
		for (const FreeValue& value : free)
			if (value.coordinate == Coordinate::gain)
				rows[row++] = pullScale * from.bandGainDb (value.band);
	}

	const MatchTarget& target;
	PlugParams base;
	std::vector<FreeValue> free;
	std::vector<size_t> counted;
	std::vector<size_t> everyPoint;
	EngineCurves curves;
	EngineCurves probe;
	std::vector<std::vector<double>> bandPowers;
	std::vector<double> probePower;
	std::vector<double> gridPower;
	std::vector<double> smoothedDb;
	double pullScale = 0.0;
};

/** The values the fit moves and their bounds: gain, frequency and Q of every band not kept,
    then the Level. */
std::vector<FreeValue> freeValues (const MatchOptions& options)
{
	const double gainLowest = normalizedGain (-options.maxGainDb);
	const double gainHighest = normalizedGain (options.maxGainDb);
	std::vector<FreeValue> values;
	for (int b = 0; b < kNumBands; ++b)
	{
		if (options.keep[static_cast<size_t> (b)])
			continue;
		values.push_back ({Coordinate::gain, b, gainLowest, gainHighest});
		values.push_back ({Coordinate::frequency, b, 0.0, 1.0});
		if (isPeaking (b))
			values.push_back ({Coordinate::q, b, 0.0, 1.0});
	}
	values.push_back ({Coordinate::level, -1, 0.0, 1.0});
	return values;
}

/** The record every start builds on: kept bands as they are, Range 100 %, Bypass off. */
PlugParams baseRecord (const MatchOptions& options)
{
	PlugParams params = options.current;
	params.bypass = false;
	params.range = 1.0;
	for (int b = 0; b < kNumBands; ++b)
		if (!options.keep[static_cast<size_t> (b)])
			params.bands[b] = BandParams {};
	return params;
}

/** Where the bands start when spread over the log-frequency axis: the shelves near the ends of
    the axis (a shelf started further in tends to stay there and leave the ends to the peaks),
    the peaks evenly between 40 Hz and 16 kHz. */
double spreadFrequencyHz (int band)
{
	if (band == kLowShelfBand)
		return 40.0;
	if (band == kHighShelfBand)
		return 12000.0;
	const double share = static_cast<double> (band) / static_cast<double> (kNumBands - 1);
	return kPeakingFrequencyRange.min
	       * std::exp (share * std::log (kPeakingFrequencyRange.max / kPeakingFrequencyRange.min));
}

/** The target at the counted point nearest to hz, less the mean, or 0 without one. */
double deviationNear (const MatchTarget& target, double hz)
{
	double best = 0.0;
	double bestDistance = HUGE_VAL;
	for (size_t i = 0; i < target.frequencies.size (); ++i)
	{
		const double distance = std::fabs (std::log2 (target.frequencies[i] / hz));
		if (target.weights[i] > 0.0 && distance < bestDistance)
		{
			bestDistance = distance;
			best = target.targetDb[i] - target.meanDb;
		}
	}
	return best;
}

void setBand (PlugParams& params, int band, double gainDb, double hz, double maxGainDb)
{
	BandParams& values = params.bands[band];
	values.gain = normalizedGain (std::clamp (gainDb, -maxGainDb, maxGainDb));
	values.frequency = normalizedFrequency (band, hz);
	values.q = std::log (kStartQ) / kQRange.lnSpan;
	values.enabled = true;
}

/** The base record with the Level at the target's mean. */
PlugParams levelledBase (const MatchTarget& target, const MatchOptions& options)
{
	PlugParams params = baseRecord (options);
	params.level = normalizedLevel (target.meanDb);
	return params;
}

/** Free bands spread over the axis, each with half the target's deviation at its frequency
    (neighbours overlap), or only the shelves so; the Level at the target's mean. */
PlugParams spreadStart (const MatchTarget& target, const MatchOptions& options, bool withPeaks)
{
	PlugParams params = levelledBase (target, options);
	for (int b = 0; b < kNumBands; ++b)
	{
		if (options.keep[static_cast<size_t> (b)])
			continue;
		const bool used = withPeaks || !isPeaking (b);
		const double hz = spreadFrequencyHz (b);
		setBand (params, b, used ? 0.5 * deviationNear (target, hz) : 0.0, hz, options.maxGainDb);
	}
	return params;
}

/** From `params`, each free peaking band in turn goes where the engine's curve so far lies
    farthest from the target (half an octave clear of the peaks placed before), with the
    difference there as its gain. */
PlugParams placePeaksAtDeviations (PlugParams params, const MatchTarget& target,
                                   const MatchOptions& options, double sampleRate)
{
	EngineCurves curves (target.frequencies, sampleRate);
	std::vector<double> placed;
	for (int b = 1; b < kHighShelfBand; ++b)
	{
		if (options.keep[static_cast<size_t> (b)])
			continue;
		curves.design (params);
		const std::vector<double> curve = curves.totalDb ();
		size_t worst = 0;
		double worstDifference = 0.0;
		for (size_t i = 0; i < curve.size (); ++i)
		{
			const double hz = target.frequencies[i];
			if (target.weights[i] <= 0.0 || hz < kPeakingFrequencyRange.min || hz > kPeakingFrequencyRange.max)
				continue;
			const bool clear = std::none_of (placed.begin (), placed.end (), [hz] (double p) {
				return std::fabs (std::log2 (hz / p)) < kPeakSpacingOctaves;
			});
			const double difference = target.targetDb[i] - curve[i];
			if (clear && std::fabs (difference) > std::fabs (worstDifference))
			{
				worst = i;
				worstDifference = difference;
			}
		}
		if (worstDifference == 0.0)
			break;
		placed.push_back (target.frequencies[worst]);
		setBand (params, b, worstDifference, target.frequencies[worst], options.maxGainDb);
	}
	return params;
}

std::string checkOptions (const MatchOptions& options)
{
	if (!(options.maxGainDb > 0.0) || !(options.maxGainDb <= kBandGainRangeDb.max))
		return "the largest gain must lie above 0 dB and at most at 16 dB";
	return {};
}

/** Switches off the fitted bands that stay within kSilentBandDb of 0 dB where it counts (their
    gain to 0 dB), on the others. */
void switchBands (PlugParams& params, const MatchTarget& target, const MatchOptions& options,
                  double sampleRate)
{
	EngineCurves curves (target.frequencies, sampleRate);
	curves.design (params);
	std::vector<double> curve (target.frequencies.size ());
	for (int b = 0; b < kNumBands; ++b)
	{
		if (options.keep[static_cast<size_t> (b)])
			continue;
		curves.bandDb (b, curve.data ());
		double largest = 0.0;
		for (size_t i = 0; i < curve.size (); ++i)
			if (target.weights[i] > 0.0)
				largest = std::max (largest, std::fabs (curve[i]));
		params.bands[b].enabled = largest >= kSilentBandDb;
		if (!params.bands[b].enabled)
			params.bands[b].gain = BandParams {}.gain;
	}
}

} // namespace

LongTermSpectrum longTermSpectrum (const SpectrumAnalyzer& analyzer, SpectrumChannel channel)
{
	LongTermSpectrum spectrum;
	spectrum.sampleRate = analyzer.sampleRate ();
	spectrum.power.resize (analyzer.binCount ());
	for (size_t k = 0; k < spectrum.power.size (); ++k)
		spectrum.power[k] = std::pow (10.0, 0.1 * analyzer.binLevel (channel, k));
	return spectrum;
}

MatchResult matchTone (const LongTermSpectrum& reference, const LongTermSpectrum& source,
                       const MatchOptions& options)
{
	MatchResult result;
	MatchTarget target;
	result.error = checkOptions (options);
	if (result.error.empty ())
		result.error = buildMatchTarget (reference, source, options.smoothingOctaves,
		                                 kReachInBandGains * options.maxGainDb, target);
	if (!result.error.empty ())
		return result;
	const double rate = source.sampleRate;

	const std::vector<FreeValue> values = freeValues (options);
	FitProblem problem (target, baseRecord (options), values, rate);
	const PlugParams starts[] = {
	    spreadStart (target, options, true),
	    placePeaksAtDeviations (spreadStart (target, options, false), target, options, rate),
	    placePeaksAtDeviations (levelledBase (target, options), target, options, rate),
	};

	Eigen::VectorXd best;
	double bestCost = HUGE_VAL;
	for (const PlugParams& start : starts)
	{
		Eigen::VectorXd x (static_cast<Eigen::Index> (values.size ()));
		PlugParams startValues = start;  // fieldOf gives access for writing as well
		for (size_t k = 0; k < values.size (); ++k)
			x[static_cast<Eigen::Index> (k)] = unboundedVariable (values[k], fieldOf (startValues, values[k]));
		Eigen::LevenbergMarquardt<FitProblem> solver (problem);
		solver.setMaxfev (kEvaluationsPerStart);
		solver.minimize (x);
		const double cost = problem.cost (x);
		if (std::isfinite (cost) && cost < bestCost)
		{
			bestCost = cost;
			best = x;
		}
	}
	if (best.size () == 0)
	{
		result.error = "the fit found no finite result";
		return result;
	}

	result.params = problem.record (best);
	switchBands (result.params, target, options, rate);
	result.smoothedFittedDb = problem.smoothedCurve (result.params);
	double squares = 0.0;
	for (size_t i = 0; i < target.targetDb.size (); ++i)
	{
		const double difference = result.smoothedFittedDb[i] - target.targetDb[i];
		squares += target.weights[i] * difference * difference;
	}
	result.residualDb = std::sqrt (squares / target.weightSum);
	EngineCurves curves (target.frequencies, rate);
	curves.design (result.params);
	result.fittedDb = curves.totalDb ();
	result.frequencies = std::move (target.frequencies);
	result.targetDb = std::move (target.targetDb);
	result.weights = std::move (target.weights);
	return result;
}

} // namespace kv
