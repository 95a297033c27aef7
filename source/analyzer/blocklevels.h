// What the level meters need of the processor's audio: per stretch of frames, each channel's
// peak and sum of squares before the equaliser (input) and after it and Level (output), handed
// from the audio thread to the editor in a single-producer single-consumer queue.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

struct ChannelLevel
{
	float peak = 0.0f;     // the largest magnitude of a sample
	double squares = 0.0;  // the sum of the samples' squares

	template <typename Sample>
	void measure (const Sample* samples, size_t count)
	{
		for (size_t i = 0; i < count; ++i)
		{
			const double value = static_cast<double> (samples[i]);
			peak = std::max (peak, static_cast<float> (std::fabs (value)));
			squares += value * value;
		}
	}
	void merge (const ChannelLevel& other)
	{
		peak = std::max (peak, other.peak);
		squares += other.squares;
	}
};

struct BlockLevels
{
	ChannelLevel input[2];   // left, right
	ChannelLevel output[2];
	uint32_t frames = 0;

	void merge (const BlockLevels& other);
};

class BlockLevelQueue
{
public:
	/** Records the queue holds. The writer keeps adding to the record it could not hand over,
	    so a full queue loses no peak, only the split into blocks. */
	static constexpr size_t kCapacity = 1024;

	BlockLevelQueue ();

	//--- writer (the audio thread; nothing here allocates, locks or waits)
	/** False when the queue is full (the record stays with the writer). */
	bool push (const BlockLevels& levels);
	/** Changes whenever a reader starts afresh: what the writer kept from before is stale. */
	uint32_t generation () const { return readerGeneration.load (std::memory_order_relaxed); }

	//--- reader (one thread: the editor's)
	/** Moves up to maxCount of the oldest records out; returns how many. */
	size_t pop (BlockLevels* levels, size_t maxCount);
	/** Drops every record written so far and tells the writer to drop what it kept. */
	void startReading ();

private:
	static constexpr size_t kMask = kCapacity - 1;

	std::unique_ptr<BlockLevels[]> records;
	alignas (64) std::atomic<uint64_t> writePosition {0};
	alignas (64) std::atomic<uint64_t> readPosition {0};
	std::atomic<uint32_t> readerGeneration {0};
};

} // namespace kv
