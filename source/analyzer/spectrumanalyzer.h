// The spectrum of a stream of (input, output) mono samples: Hann-windowed FFTs with 75 %
// overlap, levels held per bin that rise at once and fall at a set rate in dB/s of audio (or the
// mean power of the whole stream), and a reading of the power in 1/6-octave bands with a tilt
// for drawing. Used by the editor and by the command-line tool alike; both take the defaults
// unless the editor's user chose otherwise. Allocates only in configure and setSettings.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kv {

enum class SpectrumChannel
{
	input,
	output
};

enum class SpectrumHold
{
	falling,  // a live display: rises at once, falls at the settings' rate
	average   // a whole recording: the mean power of every analysis
};

/** How the analysis runs and reads: what the editor's analyzer choices set. */
struct SpectrumSettings
{
	/** How fast a held level falls, in dB per second of audio. */
	double fallDbPerSecond = 20.0;
	/** The FFT length in octaves from the rate's own (fftSizeFor): -1 half as long, +1 twice. */
	int lengthStep = 0;
	/** The drawing's tilt about kTiltPivotHz, added to the band levels: 0 reads pink noise
	    (the same power in every 1/6 octave) flat, -3 white noise. */
	double tiltDbPerOctave = 0.0;

	bool operator== (const SpectrumSettings& other) const
	{
		return fallDbPerSecond == other.fallDbPerSecond && lengthStep == other.lengthStep &&
		       tiltDbPerOctave == other.tiltDbPerOctave;
	}
	bool operator!= (const SpectrumSettings& other) const { return !(*this == other); }
};

/** What a drawing's legend says of a tilt: "no tilt" or "tilt +1.5 dB/oct". */
std::string tiltText (double dbPerOctave);

class SpectrumAnalyzer
{
public:
	/** The level of no signal at all, in dBFS. */
	static constexpr double kFloorDb = -140.0;
	/** The default fall, in dB per second of audio. */
	static constexpr double kFallDbPerSecond = SpectrumSettings ().fallDbPerSecond;
	/** Width of the band the drawing reads, in octaves. */
	static constexpr double kSmoothingOctaves = 1.0 / 6.0;
	/** The narrowest band, in bins: it holds a Hann-windowed sine's main lobe wherever the sine
	    falls between bins (within 0.1 dB), where 1/6 octave is narrower (the low end). */
	static constexpr double kMinBandBins = 3.0;
	/** The default tilt: none, pink noise reads flat. */
	static constexpr double kTiltDbPerOctave = SpectrumSettings ().tiltDbPerOctave;
	/** Where the tilt is 0 dB: it raises the levels above and lowers them below. */
	static constexpr double kTiltPivotHz = 1000.0;
	/** The longest FFT: the analysis ring holds it twice over. */
	static constexpr size_t kMaxFftSize = 16384;
	static constexpr size_t kMinFftSize = 1024;

	SpectrumAnalyzer ();
	~SpectrumAnalyzer ();

	/** The FFT length for a rate: 4096 up to 48 kHz, 8192 up to 96 kHz, 16384 above; each
	    lengthStep doubles (or, below 0, halves) it, within kMinFftSize and kMaxFftSize. */
	static size_t fftSizeFor (double sampleRate, int lengthStep = 0);

	/** Sizes the analysis for the rate and the settings' length and starts from silence
	    (levels at the floor). */
	void configure (double sampleRate, SpectrumHold hold = SpectrumHold::falling);
	/** Takes new settings: a new fall rate applies from the next analysis and a new tilt to
	    the next reading, keeping what is held; a new length starts again from silence. */
	void setSettings (const SpectrumSettings& newSettings);
	const SpectrumSettings& settings () const { return current; }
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

	/** Levels for drawing at the given frequencies (Hz), in dBFS plus the tilt: the held power
	    within the band around each (kSmoothingOctaves wide, at least kMinBandBins), over the
	    window's noise bandwidth. A steady sine in the band reads its level (a full-scale sine
	    0 dBFS) wherever it falls between bins; noise reads what a sine of the band's power
	    would (its RMS in the band plus 3 dB); silence reads kFloorDb. */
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
	/** The factor a held power falls by in one hop at the settings' rate. */
	double fallPerHop () const;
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
	SpectrumSettings current;
	SpectrumHold holding = SpectrumHold::falling;
};

} // namespace kv
