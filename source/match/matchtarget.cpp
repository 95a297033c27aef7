#include "match/matchtarget.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

const double kFloorPower = std::pow (10.0, SpectrumAnalyzer::kFloorDb / 10.0);

/** Too few points to tell six bands apart: under two octaves that carry sound in both. */
constexpr double kFewestWeightedPoints = 2.0 * kMatchPointsPerOctave;

/** Running sums of a spectrum's power, so that the mean over any span of bins costs two reads;
    bin k covers positions [k - 1/2, k + 1/2), read with linear interpolation inside a bin. */
class CumulativePower
{
public:
	explicit CumulativePower (const std::vector<double>& power) : bins (power)
	{
		sums.resize (power.size () + 1, 0.0);
		for (size_t k = 0; k < power.size (); ++k)
			sums[k + 1] = sums[k] + power[k];
	}

	double below (double position) const
	{
		const double edge = std::clamp (position + 0.5, 0.0, static_cast<double> (bins.size ()));
		const auto whole = static_cast<size_t> (edge);
		const double part = edge - static_cast<double> (whole);
		return sums[whole] + (whole < bins.size () ? part * bins[whole] : 0.0);
	}

	/** The mean power over [low, high) in bins, in dB, floored at silence. */
	double meanDb (double low, double high) const
	{
		const double mean = std::max (0.0, below (high) - below (low)) / (high - low);
		return 10.0 * std::log10 (std::max (mean, kFloorPower));
	}

private:
	const std::vector<double>& bins;
	std::vector<double> sums;
};

/** A point's smoothing window in Hz. */
struct Window
{
	double lowHz;
	double highHz;
};

/** The grid from the lowest window's start to the highest window's end, and for each window
    its cells' shares of the source's power in the window. */
void buildSmoothingGrid (const std::vector<double>& sourcePower, double binWidth,
                         const std::vector<Window>& windows, MatchTarget& target)
{
	const double lowestHz = windows.front ().lowHz;
	const double highestHz = windows.back ().highHz;
	const double cellRatio = std::exp2 (1.0 / kMatchGridCellsPerOctave);
	for (double f = lowestHz * std::sqrt (cellRatio); f < highestHz; f *= cellRatio)
		target.gridFrequencies.push_back (f);
	// A cell's source power: the density of the bin the cell lies in times the cell's width.
	std::vector<double> cellPower (target.gridFrequencies.size ());
	const double widthFactor = std::sqrt (cellRatio) - 1.0 / std::sqrt (cellRatio);
	for (size_t g = 0; g < cellPower.size (); ++g)
	{
		const double f = target.gridFrequencies[g];
		const auto bin = std::min (static_cast<size_t> (f / binWidth + 0.5), sourcePower.size () - 1);
		cellPower[g] = sourcePower[bin] * f * widthFactor;
	}

	size_t first = 0;
	target.shareStart.push_back (0);
	for (const Window& window : windows)
	{
		while (first + 1 < target.gridFrequencies.size () && target.gridFrequencies[first] < window.lowHz)
			++first;
		size_t end = first;
		double sum = 0.0;
		while (end < target.gridFrequencies.size () && (end == first || target.gridFrequencies[end] < window.highHz))
			sum += cellPower[end++];
		target.windowFirst.push_back (first);
		for (size_t g = first; g < end; ++g)
			target.shares.push_back (sum > 0.0 ? cellPower[g] / sum : 1.0 / static_cast<double> (end - first));
		target.shareStart.push_back (target.shares.size ());
	}
}

bool usable (const LongTermSpectrum& spectrum)
{
	if (!(spectrum.sampleRate > 0.0) || !std::isfinite (spectrum.sampleRate) || spectrum.power.size () < 3)
		return false;
	return std::all_of (spectrum.power.begin (), spectrum.power.end (),
	                    [] (double p) { return std::isfinite (p) && p >= 0.0; });
}

} // namespace

std::vector<double> matchFrequencies (double sampleRate)
{
	const double highest = std::min (kMatchHighestHz, kMatchNyquistShare * 0.5 * sampleRate);
	std::vector<double> frequencies;
	for (int i = 0;; ++i)
	{
		const double f = kMatchLowestHz * std::exp2 (static_cast<double> (i) / kMatchPointsPerOctave);
		if (f > highest)
			break;
		frequencies.push_back (f);
	}
	return frequencies;
}

std::string buildMatchTarget (const LongTermSpectrum& reference, const LongTermSpectrum& source,
                              double smoothingOctaves, double reachDb, MatchTarget& target)
{
	if (!usable (reference) || !usable (source))
		return "a spectrum is empty or holds values that are not power";
	if (reference.sampleRate != source.sampleRate || reference.power.size () != source.power.size ())
		return "the reference and the source have different sample rates or analysis sizes";
	if (!(smoothingOctaves > 0.0) || !(smoothingOctaves <= 2.0))
		return "the smoothing must be wider than 0 and at most 2 octaves";

	const double rate = source.sampleRate;
	const double binWidth = 0.5 * rate / static_cast<double> (source.power.size () - 1);
	const double lastPosition = static_cast<double> (source.power.size ()) - 0.5;
	const CumulativePower referenceSums (reference.power);
	const CumulativePower sourceSums (source.power);
	const double halfWidth = std::exp2 (0.5 * smoothingOctaves);
	const double threshold = SpectrumAnalyzer::kFloorDb + kMatchAboveFloorDb;

	target = MatchTarget {};
	target.frequencies = matchFrequencies (rate);
	const size_t count = target.frequencies.size ();
	std::vector<Window> windows;
	target.referenceDb.resize (count);
	target.sourceDb.resize (count);
	target.targetDb.resize (count);
	target.weights.resize (count);
	double weightedSum = 0.0;
	for (size_t i = 0; i < count; ++i)
	{
		const double centre = target.frequencies[i] / binWidth;
		double low = centre / halfWidth;
		double high = std::min (centre * halfWidth, lastPosition);
		// Narrower than a bin (the low end), or cut off by the Nyquist frequency: one bin's
		// width at least.
		if (high - low < 1.0)
		{
			low = std::min (centre, lastPosition - 0.5) - 0.5;
			high = low + 1.0;
		}
		windows.push_back ({low * binWidth, high * binWidth});
		const double referenceDb = referenceSums.meanDb (low, high);
		const double sourceDb = sourceSums.meanDb (low, high);
		target.referenceDb[i] = referenceDb;
		target.sourceDb[i] = sourceDb;
		target.targetDb[i] = referenceDb - sourceDb;
		target.weights[i] = referenceDb >= threshold && sourceDb >= threshold ? 1.0 : 0.0;
		target.weightSum += target.weights[i];
		weightedSum += target.weights[i] * target.targetDb[i];
	}
	if (target.weightSum < kFewestWeightedPoints)
		return "the reference and the source share too little sound between 20 Hz and "
		       + std::to_string (static_cast<int> (target.frequencies.back ()))
		       + " Hz to match (both must lie 60 dB above silence over at least two octaves)";

	buildSmoothingGrid (source.power, binWidth, windows, target);
	target.meanDb = weightedSum / target.weightSum;
	for (double& t : target.targetDb)
		t = std::clamp (t, target.meanDb - reachDb, target.meanDb + reachDb);
	return {};
}

} // namespace kv
