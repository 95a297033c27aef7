// What the fit compares: points spaced evenly on a log-frequency axis, the two recordings'
// smoothed levels there, the target the bands should draw (reference minus source) and how much
// each point counts.
#pragma once

#include "match/tonematch.h"

#include <string>
#include <vector>

namespace kv {

struct MatchTarget
{
	std::vector<double> frequencies;
	std::vector<double> referenceDb;
	std::vector<double> sourceDb;
	/** Reference minus source, limited to what the bands can reach. */
	std::vector<double> targetDb;
	/** 1 where both recordings carry sound, 0 elsewhere. */
	std::vector<double> weights;
	double weightSum = 0.0;
	/** The weighted mean of the target before it was limited: where the Level starts. */
	double meanDb = 0.0;

	// The fit smooths its curve as the target is smoothed, so that a band narrower than the
	// smoothing is fitted at its true height: the curve is measured on a finer grid, and each
	// point's level is the mean of the grid's levels over the point's window, each grid cell
	// counted with the source's power in it.
	std::vector<double> gridFrequencies;
	/** Point i's window: grid cells windowFirst[i] onwards, with shares[shareStart[i]] to
	    shares[shareStart[i + 1] - 1] (they sum to 1). */
	std::vector<size_t> windowFirst;
	std::vector<size_t> shareStart;
	std::vector<double> shares;
};

/** The points per octave of a comparison. */
constexpr int kMatchPointsPerOctave = 24;
/** The lowest point of a comparison, in Hz. */
constexpr double kMatchLowestHz = 20.0;
/** The highest point: 20 kHz, or this share of the Nyquist frequency where that is lower. */
constexpr double kMatchHighestHz = 20000.0;
constexpr double kMatchNyquistShare = 0.995;
/** The grid the fit measures its curve on: this many cells to the octave. */
constexpr int kMatchGridCellsPerOctave = 48;
/** A point counts only where both recordings lie at least this far above silence. */
constexpr double kMatchAboveFloorDb = 60.0;

/** The comparison's points for a rate: from 20 Hz up, kMatchPointsPerOctave to the octave. */
std::vector<double> matchFrequencies (double sampleRate);

/** Fills target from the two spectra; returns why it cannot (different rates or sizes, no
    usable spectrum, too few points that carry sound in both), or an empty string. The target
    is limited to reachDb either side of its weighted mean. */
std::string buildMatchTarget (const LongTermSpectrum& reference, const LongTermSpectrum& source,
                              double smoothingOctaves, double reachDb, MatchTarget& target);

} // namespace kv
