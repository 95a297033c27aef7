/*
 * Gives the gated loudness of the last three seconds of a mono signal. feed works like a stereo
 * measurer's loop: it starts over on a new rate, adds samples in pieces that end on each hop, and
 * from the first full block reads libebur128's momentary loudness into a deque limited to
 * kWindowBlocks. lufs drops blocks at the absolute gate, then those below the relative gate, and
 * averages the rest in energy.
 */
#include "loudness/recentloudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr size_t kWindowBlocks =
	static_cast<size_t> ((RecentLoudness::kWindowSeconds - RecentLoudness::kBlockSeconds) / RecentLoudness::kHopSeconds + 1.5);

double energyOf (double lufs)
{
	return std::pow (10.0, (lufs + 0.691) / 10.0);
}

double lufsOf (double energy)
{
	return -0.691 + 10.0 * std::log10 (energy);
}

} // namespace

struct RecentLoudness::Measurer
{
	explicit Measurer (double sampleRate)
	: state (ebur128_init (1, static_cast<unsigned long> (std::lround (sampleRate)), EBUR128_MODE_M))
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

RecentLoudness::RecentLoudness () = default;

RecentLoudness::~RecentLoudness () = default;

void RecentLoudness::startRate (double sampleRate)
{
	rate = sampleRate;
	measurer = std::make_unique<Measurer> (sampleRate);
	// The floor of one frame keeps the hop loop moving at rates below 5 Hz.
	hopFrames = std::max<size_t> (1, static_cast<size_t> (std::lround (sampleRate * kHopSeconds)));
	framesToHop = hopFrames;
	framesUntilFirstBlock = static_cast<size_t> (std::lround (sampleRate * kBlockSeconds));
	blockLufs.clear ();
}

void RecentLoudness::clear ()
{
	if (rate > 0.0)
		startRate (rate);
}

void RecentLoudness::feed (const float* samples, size_t count, double sampleRate)
{
	if (sampleRate <= 0.0)
		return;
	if (sampleRate != rate || !measurer)
		startRate (sampleRate);
	ebur128_state* state = measurer->state;
	if (!state)
		return;
	// In pieces that end on the hops, where a block's loudness is read.
	while (count > 0)
	{
		const size_t piece = std::min (count, framesToHop);
		ebur128_add_frames_float (state, samples, piece);
		samples += piece;
		count -= piece;
		framesToHop -= piece;
		// Saturating, so the counter rests at 0 once a full block has been heard.
		framesUntilFirstBlock -= std::min (framesUntilFirstBlock, piece);
		if (framesToHop > 0)
			continue;
		framesToHop = hopFrames;
		double momentary = -HUGE_VAL;
		if (framesUntilFirstBlock == 0 && ebur128_loudness_momentary (state, &momentary) == EBUR128_SUCCESS)
		{
			blockLufs.push_back (momentary);
			if (blockLufs.size () > kWindowBlocks)
				blockLufs.pop_front ();
		}
	}
}

std::optional<double> RecentLoudness::lufs () const
{
	double sum = 0.0;
	size_t counted = 0;
	for (const double block : blockLufs)
		if (block > kAbsoluteGateLufs)
		{
			sum += energyOf (block);
			++counted;
		}
	// kLeastBlocks is 7, so counted is never 0 past here and the mean below is defined.
	if (counted < kLeastBlocks)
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
	// The loudest block is at or above the mean energy, so gated is at least 1.
	return lufsOf (gatedSum / double (gated));
}

} // namespace kv
