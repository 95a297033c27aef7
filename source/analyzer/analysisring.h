// The hand-over of the processed audio to the editor: a single-producer single-consumer ring of
// frames of the input and the output, both channels each (the analyzer draws their mono sums, the
// loudness read-outs measure the channels as BS.1770 does), and beside it the meters' queue of
// block levels. The audio thread writes, the editor's timer reads.
#pragma once

#include "analyzer/blocklevels.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

/** Samples of a stereo pair to be read, each channel apart. */
struct StereoSamples
{
	const float* left;
	const float* right;
};

/** Room for samples of a stereo pair, each channel apart. */
struct StereoBuffers
{
	float* left;
	float* right;
};

class AnalysisRing
{
public:
	/** Frames the ring holds: the largest analysis (16384 points) twice over, which is what a
	    192 kHz stream delivers in 170 ms, many times the editor's timer interval. */
	static constexpr size_t kCapacity = 32768;

	/** The ring's channels: each is kept apart, so that the writer copies a host's channel
	    buffer straight into one of them. */
	enum Channel
	{
		inputLeft,
		inputRight,
		outputLeft,
		outputRight,
		kChannels
	};

	/** Slots for the writer to fill in order, the same in every channel: a run from slot up to
	    the end of the storage and, after the wrap, a run from its start. */
	struct WriteSpan
	{
		size_t slot;
		size_t firstCount;
		size_t secondCount;

		size_t count () const { return firstCount + secondCount; }
	};

	AnalysisRing ();

	//--- writer (the audio thread; nothing here allocates, locks or waits)
	/** One relaxed atomic load: whether anyone reads. Writers skip everything else without. */
	bool hasReader () const { return readerCount.load (std::memory_order_relaxed) > 0; }
	/** The slots for the next count frames, as many as fit; the rest is dropped (and counted),
	    never waited for. Fill them in every channel, then commit. */
	WriteSpan reserve (size_t count);
	/** A channel's storage, for filling reserved slots. */
	float* channel (Channel which) { return samples.get () + static_cast<size_t> (which) * kCapacity; }
	/** Copies the first span.count () of the samples into a channel's reserved slots, in single
	    precision. */
	template <typename Sample>
	void fill (Channel which, const WriteSpan& span, const Sample* from)
	{
		float* storage = channel (which);
		std::copy_n (from, span.firstCount, storage + span.slot);
		std::copy_n (from + span.firstCount, span.secondCount, storage);
	}
	/** Makes the filled slots visible to the reader, in order. */
	void commit (const WriteSpan& span);
	/** Appends count frames (reserve, copy, commit). */
	void write (StereoSamples input, StereoSamples output, size_t count);
	/** Appends count frames whose channels are alike: each side's mono signal on both. */
	void write (const float* input, const float* output, size_t count)
	{
		write ({input, input}, {output, output}, count);
	}
	/** Frames write would take now without dropping any. */
	size_t writable () const;
	/** The rate of the frames written from now on; call where no write runs (activation). */
	void startRate (double sampleRate);

	//--- reader (one thread: the editor's)
	/** Readers count themselves in and out; the first one in skips what was written before. */
	void addReader ();
	void removeReader ();
	/** Moves up to maxCount of the oldest unread frames out; returns how many. */
	size_t read (StereoBuffers input, StereoBuffers output, size_t maxCount);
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

	std::unique_ptr<float[]> samples;  // kChannels runs of kCapacity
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
