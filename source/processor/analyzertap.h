// The processor's side of the analyzer: owns the ring (shared with whoever reads it), copies each
// block's input and output into it while measuring their levels for the meters, and publishes the
// ring for the controller to find.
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
	/** Copies the input of the next frames into the ring's slots and measures their levels, in
	    one pass over each channel. takeOutput hands them over. */
	template <typename Sample>
	void takeInput (const Sample* left, const Sample* right, int32_t count)
	{
		startLevels ();
		pendingSpan = ring->reserve (static_cast<size_t> (count));
		copyMeasured (left, count, AnalysisRing::inputLeft, pendingLevels.input[0]);
		copyMeasured (right, count, AnalysisRing::inputRight, pendingLevels.input[1]);
	}
	/** Copies and measures the output of the frames takeInput took, and hands both to the ring
	    and their levels to the meters' queue. */
	template <typename Sample>
	void takeOutput (const Sample* left, const Sample* right, int32_t count)
	{
		copyMeasured (left, count, AnalysisRing::outputLeft, pendingLevels.output[0]);
		copyMeasured (right, count, AnalysisRing::outputRight, pendingLevels.output[1]);
		handOverLevels (count);
		ring->commit (pendingSpan);
	}
	/** A block whose output is its input (bypass). */
	template <typename Sample>
	void takeUnchanged (const Sample* left, const Sample* right, int32_t count)
	{
		takeInput (left, right, count);
		pendingLevels.output[0].merge (pendingLevels.input[0]);
		pendingLevels.output[1].merge (pendingLevels.input[1]);
		copyInputToOutput ();
		handOverLevels (count);
		ring->commit (pendingSpan);
	}
	/** count frames of silence in and out. */
	void takeSilence (int32_t count);

private:
	/** A reader that started afresh wants nothing the tap kept from before it. */
	void startLevels ();
	/** Adds count frames to the kept levels and hands them to the meters' queue; while the
	    queue is full they stay kept and the next blocks add to them. */
	void handOverLevels (int32_t count);
	/** Measures a channel's count samples, copying those the reserved slots hold into the
	    ring's channel; the ring drops the rest, the meters still see them. */
	template <typename Sample>
	void copyMeasured (const Sample* samples, int32_t count, AnalysisRing::Channel channel, ChannelLevel& level)
	{
		float* storage = ring->channel (channel);
		const size_t first = pendingSpan.firstCount;
		const size_t taken = pendingSpan.count ();
		level.measureCopying (samples, first, storage + pendingSpan.slot);
		level.measureCopying (samples + first, pendingSpan.secondCount, storage);
		level.measure (samples + taken, static_cast<size_t> (count) - taken);
	}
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
