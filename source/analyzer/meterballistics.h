// One level meter's ballistics: a peak bar that jumps up at once and falls at a steady rate, a
// peak-hold mark that stays a while, the RMS level over a short integration time, and a clip
// light that stays lit until cleared. Levels arrive as block measurements (audio time); the
// bar and the hold move on the editor's ticks (wall time), so they fall when audio stops.
#pragma once

#include <cstdint>

namespace kv {

class MeterBallistics
{
public:
	static constexpr double kHoldSeconds = 1.5;
	static constexpr double kFallDbPerSecond = 20.0;
	static constexpr double kRmsSeconds = 0.3;  // the time constant of the RMS integration
	static constexpr double kSilenceDb = -120.0;  // what a meter reads of nothing at all

	/** A block of frames with its largest sample magnitude and sum of squares. A sample at or
	    above full scale (1.0) lights the clip light; so does a block whose peak or squares are
	    not finite (a sample that is no number or infinite), which moves nothing else. */
	void take (float peak, double squares, uint32_t frames, double sampleRate);
	/** seconds of wall time passed: the bar falls from where it was to the loudest peak since
	    the last step, at most; the hold mark follows the bar down once its time is up. */
	void step (double seconds);

	double peakDb () const { return barDb; }
	double holdDb () const { return heldDb; }
	double rmsDb () const;
	bool isClipped () const { return clipped; }
	void clearClip () { clipped = false; }
	/** Starts again from silence; a lit clip light stays lit. */
	void restart ();

private:
	double meanSquare = 0.0;
	float peakSinceStep = 0.0f;
	double barDb = kSilenceDb;
	double heldDb = kSilenceDb;
	double heldFor = 0.0;
	bool clipped = false;
};

/** Amplitude to dB, with kSilenceDb for zero. */
double levelDb (double amplitude);

} // namespace kv
