// The spectrum of a stream of (input, output) mono samples: Hann-windowed FFTs with 75 %
// overlap, levels held per bin that rise at once and fall at 20 dB/s of audio (or the mean
// power of the whole stream), and a reading smoothed over 1/6 octave with a pink-noise tilt for
// drawing. Used by the editor and by the command-line tool alike. Allocates only in configure.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace kv {

enum class SpectrumChannel
{
	input,
	output
};

enum class SpectrumHold
{
	falling,  // a live display: rises at once, falls at kFallDbPerSecond
	average   // a whole recording: the mean power of every analysis
};

class SpectrumAnalyzer
{
public:
	/** The level of no signal at all, in dBFS. */
	static constexpr double kFloorDb = -140.0;
	/** How fast a held level falls, in dB per second of audio. */
	static constexpr double kFallDbPerSecond = 20.0;
	/** Width of the drawing's smoothing, in octaves. */
	static constexpr double kSmoothingOctaves = 1.0 / 6.0;
	/** The drawing's tilt: pink noise (-3 dB per octave) reads flat; 0 dB at the pivot. */
	static constexpr double kTiltDbPerOctave = 3.0;
	static constexpr double kTiltPivotHz = 1000.0;

	SpectrumAnalyzer ();
	~SpectrumAnalyzer ();

	/** The FFT length for a rate: 4096 up to 48 kHz, 8192 up to 96 kHz, 16384 above. */
	static size_t fftSizeFor (double sampleRate);

	/** Sizes the analysis for the rate and starts from silence (levels at the floor). */
	void configure (double sampleRate, SpectrumHold hold = SpectrumHold::falling);
	double sampleRate () const { return rate; }
	size_t fftSize () const { return size; }
	size_t binCount () const { return size / 2 + 1; }
	double binWidth () const { return rate / static_cast<double> (size); }

	/** Feeds count frames; every hop (a quarter of the FFT length) runs one analysis. */
	void feed (const float* input, const float* output, size_t count);
	/** Analyses run since configure. */
	size_t frames () const { return analyses; }

	/** The held level of one bin in dBFS: a full-scale sine reads 0 dB in its bin (window gain
	    taken out), silence reads kFloorDb. */
	double binLevel (SpectrumChannel channel, size_t bin) const;

	/** Levels for drawing at the given frequencies (Hz): the held power averaged over
	    kSmoothingOctaves around each, in dBFS, plus the tilt. */
	void readSmoothed (SpectrumChannel channel, const double* frequencies, size_t count,
	                   float* levelsDb) const;
	/** Levels for drawing a curve through ascending frequencies (a display's pixel columns):
	    readSmoothed's where the points lie a bin or more apart; where they lie closer, the
	    smoothed levels at the centres of the two bins around each point, interpolated in dB
	    along log frequency, so that the curve does not step from bin to bin. */
	void readCurve (SpectrumChannel channel, const double* frequencies, size_t count, float* levelsDb) const;

private:
	struct Channel;
	void analyse ();
	void analyseChannel (Channel& channel);
	/** The drawing's level at a frequency: readSmoothed's for one point. */
	double smoothedLevel (const Channel& source, double frequency) const;
	/** Power summed over bins [0, position) with linear interpolation inside a bin. */
	double powerBelow (const Channel& channel, double position) const;
	const Channel& channelFor (SpectrumChannel channel) const;

	class Transform;
	std::unique_ptr<Transform> transform;
	std::unique_ptr<Channel> inputChannel;
	std::unique_ptr<Channel> outputChannel;
	std::vector<float> window;
	std::vector<float> windowed;
	double rate = 0.0;
	size_t size = 0;
	size_t hop = 0;
	size_t filled = 0;      // frames in the history since the last analysis
	size_t historyHead = 0; // where the next frame goes in the history
	size_t analyses = 0;
	double powerScale = 0.0;
	double fallFactor = 1.0;
	SpectrumHold holding = SpectrumHold::falling;
};

} // namespace kv
