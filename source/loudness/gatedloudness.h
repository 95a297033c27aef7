// The loudness of a stereo signal by ITU-R BS.1770, gated so that silence and pauses do not
// count: each channel is K-weighted and their mean squares summed (weight 1.0 for left and
// right). libebur128 measures the 400 ms blocks (its momentary loudness, read every 100 ms, so
// the blocks overlap by 75 %); this keeps the blocks of a window and gates them as BS.1770's
// integrated loudness does: blocks at or below -70 LUFS are dropped, then those more than 10 LU
// below the energy mean of the rest. The editor's read-outs keep the last three seconds; the
// command line keeps the whole signal, which is the integrated loudness itself. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

/** Which blocks a measurement keeps, and how many above the absolute gate make a figure. */
struct LoudnessWindow
{
	size_t blocks;       // 0: every block since the start
	size_t leastBlocks;  // fewer above -70 LUFS give no figure
};

class GatedLoudness
{
public:
	static constexpr double kBlockSeconds = 0.4;
	static constexpr double kHopSeconds = 0.1;
	static constexpr double kAbsoluteGateLufs = -70.0;
	static constexpr double kRelativeGateLu = -10.0;

	/** The editor's read-out: the 27 blocks of the last three seconds, and a figure once a
	    second of signal (seven blocks) lies above the absolute gate. */
	static constexpr LoudnessWindow kLastThreeSeconds {27, 7};
	/** Integrated loudness: every block, and a figure from the first block above the gate. */
	static constexpr LoudnessWindow kWholeSignal {0, 1};

	explicit GatedLoudness (LoudnessWindow window = kLastThreeSeconds);
	~GatedLoudness ();
	GatedLoudness (const GatedLoudness&) = delete;
	GatedLoudness& operator= (const GatedLoudness&) = delete;

	/** count frames of both channels at sampleRate; a new rate starts the measurement again. */
	void feed (const float* left, const float* right, size_t count, double sampleRate);
	/** The same, from interleaved stereo frames in double precision. */
	void feedInterleaved (const double* frames, size_t count, double sampleRate);
	/** The gated loudness of the window in LUFS; none with too little signal. */
	std::optional<double> lufs () const;
	/** Forgets everything heard. */
	void clear ();

private:
	void startRate (double sampleRate);
	/** Measures interleaved frames (float or double, as libebur128 takes them), in pieces that
	    end on the hops, where a block's loudness is read. */
	template <typename Sample>
	void measure (const Sample* frames, size_t count, double sampleRate);

	struct Measurer;  // libebur128's state
	LoudnessWindow window;
	std::unique_ptr<Measurer> measurer;
	double rate = 0.0;
	size_t hopFrames = 0;
	size_t framesToHop = 0;
	size_t framesUntilFirstBlock = 0;
	std::deque<double> blockLufs;  // the newest last
	std::vector<float> interleaved;
};

} // namespace kv
