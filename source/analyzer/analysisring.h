// The hand-over of the processed audio to the analyzer: a single-producer single-consumer ring
// of (input, output) mono samples. The audio thread writes, the editor's timer reads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

class AnalysisRing
{
public:
	/** Frames the ring holds: the largest analysis (16384 points) twice over, plus what a
	    192 kHz stream delivers between two reads of a slow editor timer. */
	static constexpr size_t kCapacity = 65536;

	AnalysisRing ();

	//--- writer (the audio thread; nothing here allocates, locks or waits)
	/** One relaxed atomic load: whether anyone reads. Writers skip everything else without. */
	bool hasReader () const { return readerCount.load (std::memory_order_relaxed) > 0; }
	/** Appends count frames in order; what does not fit is dropped (and counted), never waited
	    for. */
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

private:
	static constexpr size_t kMask = kCapacity - 1;

	std::unique_ptr<float[]> inputs;
	std::unique_ptr<float[]> outputs;
	// Positions count frames since creation; the slot is position & kMask.
	alignas (64) std::atomic<uint64_t> writePosition {0};
	alignas (64) std::atomic<uint64_t> readPosition {0};
	alignas (64) std::atomic<int> readerCount {0};
	std::atomic<uint64_t> droppedCount {0};
	std::atomic<uint64_t> rateStart {0};
	std::atomic<double> currentRate {0.0};
};

} // namespace kv
