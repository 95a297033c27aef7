// Matching one recording's tone to another's: fits the six bands and the Level to the difference
// between two long-term average spectra, through the engine's own coefficient update and
// magnitude response, so that the fitted curve is the curve the processor plays.
#pragma once

#include "analyzer/spectrumanalyzer.h"
#include "engine/plugparams.h"

#include <array>
#include <string>
#include <vector>

namespace kv {

/** The mean power of a whole recording per FFT bin, from 0 Hz to half the rate
    (fftSize / 2 + 1 bins, bin k at k * sampleRate / fftSize), linear power on the analyzer's
    scale: 10 log10 of it is the bin's level in dBFS, SpectrumAnalyzer::kFloorDb for silence. */
struct LongTermSpectrum
{
	double sampleRate = 0.0;
	std::vector<double> power;
};

/** One channel's spectrum from an analyzer configured with SpectrumHold::average: the mean of
    everything it was fed. */
LongTermSpectrum longTermSpectrum (const SpectrumAnalyzer& analyzer, SpectrumChannel channel);

struct MatchOptions
{
	/** No band gain beyond plus or minus this, in dB (the parameters allow 16). */
	double maxGainDb = 16.0;
	/** Bands the fit leaves alone: they keep their values in `current`, switch included. */
	std::array<bool, kNumBands> keep {};
	/** The values the fit starts from for kept bands (the controller's, or the defaults). */
	PlugParams current;
	/** Width of the target's smoothing, in octaves. */
	double smoothingOctaves = 1.0 / 3.0;
};

struct MatchResult
{
	/** Empty on success; otherwise why nothing was fitted (and the rest is empty). */
	std::string error;
	/** The fitted record: switches on for bands that change the sound, Range 100 %, Bypass off. */
	PlugParams params;
	/** The weighted RMS difference between the target and the fitted curve smoothed as the
	    target is (the source's power through the bands over the same width), in dB. */
	double residualDb = 0.0;
	/** The points the fit compares, log-spaced in Hz, with the target (reference minus source,
	    smoothed), the fitted curve and each point's weight. */
	std::vector<double> frequencies;
	std::vector<double> targetDb;
	std::vector<double> fittedDb;
	/** The fitted curve smoothed as the target is: what the residual compares with the target. */
	std::vector<double> smoothedFittedDb;
	std::vector<double> weights;
};

/** Fits the bands so that the source, played through them, takes the reference's tone. Both
    spectra must share one rate and bin count. The same inputs give the same result, bit for bit.
    It shares no state with other calls, so a worker thread may run it; it allocates, so never
    on the audio thread. A fit takes well under a second (see scripts/bench.sh). */
MatchResult matchTone (const LongTermSpectrum& reference, const LongTermSpectrum& source,
                       const MatchOptions& options);

} // namespace kv
