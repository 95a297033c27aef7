// What the level meters need of the processor's audio: per stretch of frames, each channel's
// peak and sum of squares before the equaliser (input) and after it and Level (output), handed
// from the audio thread to the editor in a single-producer single-consumer queue.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <memory>

namespace kv {

struct ChannelLevel
{
	float peak = 0.0f;     // the largest magnitude of a sample
	double squares = 0.0;  // the sum of the samples' squares

	template <typename Sample>
	void measure (const Sample* samples, size_t count)
	{
		// Four sums and peaks side by side, in the samples' own precision (plenty for a block of
		// a meter's reading): one running sum would wait for each addition before the next, on
		// the audio thread, on every block while a meter shows. A sample that is no number
		// leaves the peaks as they are and makes the sum no number, as one running sum would.
		Sample sums[4] {};
		Sample peaks[4] {peak, peak, peak, peak};
		size_t i = 0;
		for (; i + 4 <= count; i += 4)
			for (size_t lane = 0; lane < 4; ++lane)
				take (peaks[lane], sums[lane], samples[i + lane]);
		for (; i < count; ++i)
			take (peaks[0], sums[0], samples[i]);
		peak = static_cast<float> (std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3])));
		squares += static_cast<double> ((sums[0] + sums[1]) + (sums[2] + sums[3]));
	}
	template <typename Sample>
	static void take (Sample& peak, Sample& sum, Sample value)
	{
		peak = std::max (peak, std::fabs (value));
		sum += value * value;
	}
	void merge (const ChannelLevel& other)
	{
		peak = std::max (peak, other.peak);
		squares += other.squares;
	}
};

// Single precision, the usual case, as one SSE vector of four lanes (every x86-64 has it). The
// vector's max gives its second operand where either is no number: the peak is kept then.
template <>
inline void ChannelLevel::measure (const float* samples, size_t count)
{
	const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
	__m128 sums = _mm_setzero_ps ();
	__m128 peaks = _mm_set1_ps (peak);
	size_t i = 0;
	for (; i + 4 <= count; i += 4)
	{
		const __m128 value = _mm_loadu_ps (samples + i);
		peaks = _mm_max_ps (_mm_and_ps (value, magnitude), peaks);
		sums = _mm_add_ps (sums, _mm_mul_ps (value, value));
	}
	float lanePeaks[4];
	float laneSums[4];
	_mm_storeu_ps (lanePeaks, peaks);
	_mm_storeu_ps (laneSums, sums);
	for (; i < count; ++i)
		take (lanePeaks[0], laneSums[0], samples[i]);
	peak = std::max (std::max (lanePeaks[0], lanePeaks[1]), std::max (lanePeaks[2], lanePeaks[3]));
	squares += static_cast<double> ((laneSums[0] + laneSums[1]) + (laneSums[2] + laneSums[3]));
}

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
