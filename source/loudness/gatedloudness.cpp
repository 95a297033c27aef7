/*
 * Gates a stereo signal's loudness from overlapping blocks measured by libebur128. Both feed
 * functions pass interleaved frames to measure. measure starts over when the rate changes, adds
 * frames in pieces that end on each hop, and from the first full block onwards reads the momentary
 * loudness into blockLufs, trimmed to the window. startRate resets the hop counters and the blocks
 * that measure keeps. lufs gates the kept blocks.
 */
#include "loudness/gatedloudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

double energyOf (double lufs)
{
	// Inverse of lufsOf: the mean square energy that a block loudness stands for, so blocks can be
	// averaged in energy and not in LUFS.
	return std::pow (10.0, (lufs + 0.691) / 10.0);
}

double lufsOf (double energy)
{
	return -0.691 + 10.0 * std::log10 (energy);
}

int addFrames (ebur128_state* state, const float* frames, size_t count)
{
	return ebur128_add_frames_float (state, frames, count);
}

int addFrames (ebur128_state* state, const double* frames, size_t count)
{
	return ebur128_add_frames_double (state, frames, count);
}

} // namespace

struct GatedLoudness::Measurer
{
	explicit Measurer (double sampleRate)
	: state (ebur128_init (2, static_cast<unsigned long> (std::lround (sampleRate)), EBUR128_MODE_M))
	{
	}
	~Measurer ()
	{
		if (state)
			ebur128_destroy (&state);
	}
	Measurer (const Measurer&) = delete;
	Measurer& operator= (const Measurer&) = delete;

	ebur128_state* state;
};

GatedLoudness::GatedLoudness (LoudnessWindow window) : window (window) {}

GatedLoudness::~GatedLoudness () = default;

void GatedLoudness::startRate (double sampleRate)
{
	rate = sampleRate;
	measurer = std::make_unique<Measurer> (sampleRate);
	// At 48000 Hz a hop is 4800 frames and the first block ends after 19200 frames, at the fourth
	// hop. The floor of one frame keeps the loop in measure moving at rates below 5 Hz, where the
	// hop would round to 0.
	hopFrames = std::max<size_t> (1, static_cast<size_t> (std::lround (sampleRate * kHopSeconds)));
	framesToHop = hopFrames;
	framesUntilFirstBlock = static_cast<size_t> (std::lround (sampleRate * kBlockSeconds));
	blockLufs.clear ();
}

void GatedLoudness::clear ()
{
	// Before any rate is known there is no measurer to rebuild, so nothing happens.
	if (rate > 0.0)
		startRate (rate);
}

void GatedLoudness::feed (const float* left, const float* right, size_t count, double sampleRate)
{
	// libebur128 takes interleaved frames.
	interleaved.resize (2 * count);
	for (size_t i = 0; i < count; ++i)
	{
		// Left at even indexes and right at odd ones: frame i is the pair at 2i and 2i + 1.
		interleaved[2 * i] = left[i];
		interleaved[2 * i + 1] = right[i];
	}
	measure (interleaved.data (), count, sampleRate);
}

void GatedLoudness::feedInterleaved (const double* frames, size_t count, double sampleRate)
{
	measure (frames, count, sampleRate);
}

template <typename Sample>
void GatedLoudness::measure (const Sample* frames, size_t count, double sampleRate)
{
	if (sampleRate <= 0.0)
		return;
	if (sampleRate != rate || !measurer)
		startRate (sampleRate);
	ebur128_state* state = measurer->state;
	// If libebur128 gave no state, input is dropped and no blocks are ever added.
	if (!state)
		return;
	while (count > 0)
	{
		const size_t piece = std::min (count, framesToHop);
		addFrames (state, frames, piece);
		frames += 2 * piece;
		count -= piece;
		framesToHop -= piece;
		// Saturates at 0, so the counter stays at 0 once the first block is complete.
		framesUntilFirstBlock -= std::min (framesUntilFirstBlock, piece);
		if (framesToHop > 0)
			continue;
		framesToHop = hopFrames;
		double momentary = -HUGE_VAL;
		// A block is kept only when the read succeeds. Before the first 400 ms there is no full
		// block, so nothing is read.
		if (framesUntilFirstBlock == 0 && ebur128_loudness_momentary (state, &momentary) == EBUR128_SUCCESS)
		{
			blockLufs.push_back (momentary);
			if (window.blocks > 0 && blockLufs.size () > window.blocks)
				blockLufs.pop_front ();
		}
	}
}

std::optional<double> GatedLoudness::lufs () const
{
	double sum = 0.0;
	size_t counted = 0;
	for (const double block : blockLufs)
		if (block > kAbsoluteGateLufs)
		{
			sum += energyOf (block);
			++counted;
		}
	// The check for zero also covers a window that asks for no blocks at all, where the mean below
	// would be 0/0.
	if (counted == 0 || counted < window.leastBlocks)
		return std::nullopt;
	const double relativeGate = lufsOf (sum / double (counted)) + kRelativeGateLu;
	double gatedSum = 0.0;
	size_t gated = 0;
	for (const double block : blockLufs)
		if (block > kAbsoluteGateLufs && block > relativeGate)
		{
			gatedSum += energyOf (block);
			++gated;
		}
	// gated is at least 1: the loudest block has at least the mean energy, so it lies above the
	// relative gate.
	return lufsOf (gatedSum / double (gated));
}

} // namespace kv
