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
};

/** The points per octave of a comparison. */
constexpr int kMatchPointsPerOctave = 24;
/** The lowest point of a comparison, in Hz. */
constexpr double kMatchLowestHz = 20.0;
/** The highest point: 20 kHz, or this share of the Nyquist frequency where that is lower. */
constexpr double kMatchHighestHz = 20000.0;
constexpr double kMatchNyquistShare = 0.995;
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
