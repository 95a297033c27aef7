// The loudness of the last few seconds of one mono signal by ITU-R BS.1770, gated so that
// silence and pauses do not count. libebur128 measures the K-weighted 400 ms blocks (its
// momentary loudness, read every 100 ms); this keeps the blocks of the last three seconds and
// gates them as BS.1770's integrated loudness does: blocks below -70 LUFS are dropped, then
// those more than 10 LU below the mean of the rest. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

namespace kv {

class RecentLoudness
{
public:
	static constexpr double kWindowSeconds = 3.0;
	static constexpr double kBlockSeconds = 0.4;
	static constexpr double kHopSeconds = 0.1;
	static constexpr double kAbsoluteGateLufs = -70.0;
	static constexpr double kRelativeGateLu = -10.0;
	/** The signal the window must hold above the absolute gate for a figure: one second. */
	static constexpr size_t kLeastBlocks = 7;

	RecentLoudness ();
	~RecentLoudness ();
	RecentLoudness (const RecentLoudness&) = delete;
	RecentLoudness& operator= (const RecentLoudness&) = delete;

	/** count samples at sampleRate; a new rate starts the measurement again. */
	void feed (const float* samples, size_t count, double sampleRate);
	/** The gated loudness of the window in LUFS; none with too little signal. */
	std::optional<double> lufs () const;
	/** Forgets everything heard. */
	void clear ();

private:
	void startRate (double sampleRate);

	struct Measurer;  // libebur128's state
	std::unique_ptr<Measurer> measurer;
	double rate = 0.0;
	size_t hopFrames = 0;
	size_t framesToHop = 0;
	size_t framesUntilFirstBlock = 0;
	std::deque<double> blockLufs;  // the newest last
};

} // namespace kv
