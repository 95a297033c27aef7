// The processor's side of the analyzer: owns the ring (shared with whoever reads it), copies each
// block's input and output into it (the editor reads the spectrum, the meters and the loudness
// from the copy), measures only what the ring has no room for, and publishes the ring for the
// controller to find.
#pragma once

#include "analyzer/analysisring.h"

#include <cstdint>
#include <memory>

namespace kv {

class AnalyzerTap
{
public:
	/** Creates and publishes the ring (main thread, at initialisation). */
	bool open ();
	/** Withdraws the ring; a reader that holds it keeps it until it lets go. */
	void close ();
	/** Starts the rate of the frames to come (activation). */
	bool activate (double sampleRate);
	void deactivate ();

	uint64_t token () const { return published; }

	//--- audio thread: nothing here allocates, locks or waits
	/** One atomic load: whether an editor reads, so that this block is copied. */
	bool isRead () const { return active && ring->hasReader (); }
	/** Copies the input of the next frames into the ring's slots; takeOutput hands them over.
	    Frames the ring has no room for are measured for the meters instead. */
	template <typename Sample>
	void takeInput (const Sample* left, const Sample* right, int32_t count)
	{
		startLevels ();
		pendingSpan = ring->reserve (static_cast<size_t> (count));
		ring->fill (AnalysisRing::inputLeft, pendingSpan, left);
		ring->fill (AnalysisRing::inputRight, pendingSpan, right);
		measureDropped (left, count, pendingLevels.input[0]);
		measureDropped (right, count, pendingLevels.input[1]);
	}
	/** Copies the output of the frames takeInput took and hands both to the ring. */
	template <typename Sample>
	void takeOutput (const Sample* left, const Sample* right, int32_t count)
	{
		ring->fill (AnalysisRing::outputLeft, pendingSpan, left);
		ring->fill (AnalysisRing::outputRight, pendingSpan, right);
		measureDropped (left, count, pendingLevels.output[0]);
		measureDropped (right, count, pendingLevels.output[1]);
		finishBlock (count);
	}
	/** A block whose output is its input (bypass). */
	template <typename Sample>
	void takeUnchanged (const Sample* left, const Sample* right, int32_t count)
	{
		startLevels ();
		pendingSpan = ring->reserve (static_cast<size_t> (count));
		ring->fill (AnalysisRing::inputLeft, pendingSpan, left);
		ring->fill (AnalysisRing::inputRight, pendingSpan, right);
		copyInputToOutput ();
		const Sample* channels[2] = {left, right};
		for (int channel = 0; channel < 2; ++channel)
		{
			ChannelLevel dropped;
			measureDropped (channels[channel], count, dropped);
			pendingLevels.input[channel].merge (dropped);
			pendingLevels.output[channel].merge (dropped);
		}
		finishBlock (count);
	}
	/** count frames of silence in and out. */
	void takeSilence (int32_t count);

private:
	/** A reader that started afresh wants nothing the tap kept from before it. */
	void startLevels ();
	/** The frames of the block that the ring dropped, if any: their levels go to the meters'
	    queue (kept while it is full, the next drops adding to them). */
	template <typename Sample>
	void measureDropped (const Sample* samples, int32_t count, ChannelLevel& level)
	{
		const size_t taken = pendingSpan.count ();
		level.measure (samples + taken, static_cast<size_t> (count) - taken);
	}
	/** Hands the block's frames to the reader, and the levels of those the ring dropped to the
	    meters' queue. */
	void finishBlock (int32_t count);
	/** Fills the reserved output slots with the input's (a bypassed block). */
	void copyInputToOutput ();

	std::shared_ptr<AnalysisRing> ring;
	AnalysisRing::WriteSpan pendingSpan {};
	BlockLevels pendingLevels;
	uint32_t levelGeneration = 0;
	bool active = false;
	uint64_t published = 0;
};

} // namespace kv
