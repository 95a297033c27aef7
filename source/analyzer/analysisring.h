// The hand-over of the processed audio to the analyzer: a single-producer single-consumer ring
// of (input, output) mono sample pairs, and beside it the meters' queue of block levels. The
// audio thread writes, the editor's timer reads.
#pragma once

#include "analyzer/blocklevels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

/** One sample of the processor's input and output, each the mono sum (L + R) / 2. */
struct AnalysisFrame
{
	float input;
	float output;
};

class AnalysisRing
{
public:
	/** Frames the ring holds: the largest analysis (16384 points) twice over, which is what a
	    192 kHz stream delivers in 170 ms, many times the editor's timer interval. */
	static constexpr size_t kCapacity = 32768;

	/** Slots for the writer to fill in order: a run up to the end of the storage and, after the
	    wrap, a run from its start. */
	struct WriteSpan
	{
		AnalysisFrame* first;
		size_t firstCount;
		AnalysisFrame* second;
		size_t secondCount;
	};

	AnalysisRing ();

	//--- writer (the audio thread; nothing here allocates, locks or waits)
	/** One relaxed atomic load: whether anyone reads. Writers skip everything else without. */
	bool hasReader () const { return readerCount.load (std::memory_order_relaxed) > 0; }
	/** The slots for the next count frames, as many as fit; the rest is dropped (and counted),
	    never waited for. Fill them, then commit. */
	WriteSpan reserve (size_t count);
	/** Makes the filled slots visible to the reader, in order. */
	void commit (const WriteSpan& span);
	/** Appends count frames (reserve, copy, commit). */
	void write (const float* input, const float* output, size_t count);
	/** Frames write would take now without dropping any. */
	size_t writable () const;
	/** The rate of the frames written from now on; call where no write runs (activation). */
	void startRate (double sampleRate);

	//--- reader (one thread: the editor's)
	/** Readers count themselves in and out; the first one in skips what was written before. */
	void addReader ();
	void removeReader ();
	/** Moves up to maxCount of the oldest unread frames out; returns how many. */
	size_t read (float* input, float* output, size_t maxCount);
	/** The rate of the newest frames (0 before the writer's first activation). */
	double rate () const { return currentRate.load (std::memory_order_acquire); }
	/** Drops every unread frame written before the current rate began. */
	void skipToRateStart ();
	/** Frames the writer had to drop because the reader fell behind. */
	uint64_t dropped () const { return droppedCount.load (std::memory_order_relaxed); }

	/** The level meters' queue; it shares the ring's readers (the first one in starts it afresh). */
	BlockLevelQueue& levels () { return levelQueue; }

private:
	static constexpr size_t kMask = kCapacity - 1;

	std::unique_ptr<AnalysisFrame[]> frames;
	// Positions count frames since creation; the slot is position & kMask.
	alignas (64) std::atomic<uint64_t> writePosition {0};
	alignas (64) std::atomic<uint64_t> readPosition {0};
	alignas (64) std::atomic<int> readerCount {0};
	std::atomic<uint64_t> droppedCount {0};
	std::atomic<uint64_t> rateStart {0};
	std::atomic<double> currentRate {0.0};
	BlockLevelQueue levelQueue;
};

} // namespace kv
