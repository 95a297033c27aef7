// The processor's side of the analyzer: owns the ring (shared with whoever reads it) and the
// scratch for a block's mono input, measures the block's levels for the meters, and publishes
// the ring for the controller to find.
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
	/** Sizes the scratch for blocks of up to capacity frames and starts the rate (activation). */
	bool activate (int32_t capacity, double sampleRate);
	void deactivate ();

	uint64_t token () const { return published; }

	//--- audio thread: nothing here allocates, locks or waits
	/** One atomic load: whether an editor reads, so that this block is copied. */
	bool isRead () const { return scratchCapacity > 0 && ring->hasReader (); }
	/** Keeps the mono input of the next frames, (left + right) / 2, and measures their levels;
	    at most the capacity. */
	template <typename Sample>
	void takeInput (const Sample* left, const Sample* right, int32_t count)
	{
		startLevels ();
		pendingLevels.input[0].measure (left, static_cast<size_t> (count));
		pendingLevels.input[1].measure (right, static_cast<size_t> (count));
		float* mono = input.get ();
		for (int32_t i = 0; i < count; ++i)
			mono[i] = monoOf (left[i], right[i]);
	}
	/** Hands the frames kept by takeInput to the ring with the mono output of the same frames,
	    and their levels in and out to the meters' queue. */
	template <typename Sample>
	void takeOutput (const Sample* left, const Sample* right, int32_t count)
	{
		pendingLevels.output[0].measure (left, static_cast<size_t> (count));
		pendingLevels.output[1].measure (right, static_cast<size_t> (count));
		handOverLevels (count);
		const float* mono = input.get ();
		const AnalysisRing::WriteSpan span = ring->reserve (static_cast<size_t> (count));
		for (size_t i = 0; i < span.firstCount; ++i)
			span.first[i] = {mono[i], monoOf (left[i], right[i])};
		const size_t offset = span.firstCount;
		for (size_t i = 0; i < span.secondCount; ++i)
			span.second[i] = {mono[offset + i], monoOf (left[offset + i], right[offset + i])};
		ring->commit (span);
	}
	/** A block whose output is its input (bypass). */
	template <typename Sample>
	void takeUnchanged (const Sample* left, const Sample* right, int32_t count)
	{
		startLevels ();
		pendingLevels.input[0].measure (left, static_cast<size_t> (count));
		pendingLevels.input[1].measure (right, static_cast<size_t> (count));
		pendingLevels.output[0].merge (pendingLevels.input[0]);
		pendingLevels.output[1].merge (pendingLevels.input[1]);
		handOverLevels (count);
		const AnalysisRing::WriteSpan span = ring->reserve (static_cast<size_t> (count));
		for (size_t i = 0; i < span.firstCount; ++i)
		{
			const float mono = monoOf (left[i], right[i]);
			span.first[i] = {mono, mono};
		}
		const size_t offset = span.firstCount;
		for (size_t i = 0; i < span.secondCount; ++i)
		{
			const float mono = monoOf (left[offset + i], right[offset + i]);
			span.second[i] = {mono, mono};
		}
		ring->commit (span);
	}
	/** count frames of silence in and out. */
	void takeSilence (int32_t count);

private:
	/** A reader that started afresh wants nothing the tap kept from before it. */
	void startLevels ();
	/** Adds count frames to the kept levels and hands them to the meters' queue; while the
	    queue is full they stay kept and the next blocks add to them. */
	void handOverLevels (int32_t count);

	// Single precision is plenty for a picture; it keeps the copy to a few instructions a frame.
	static float monoOf (float left, float right) { return 0.5f * (left + right); }
	static float monoOf (double left, double right) { return static_cast<float> (0.5 * (left + right)); }

	std::shared_ptr<AnalysisRing> ring;
	std::unique_ptr<float[]> input;
	BlockLevels pendingLevels;
	uint32_t levelGeneration = 0;
	int32_t scratchCapacity = 0;
	uint64_t published = 0;
};

} // namespace kv
