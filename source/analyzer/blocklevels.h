// What the level meters need of the processor's audio: per stretch of frames, each channel's
// peak and sum of squares before the equaliser (input) and after it and Level (output). The
// editor measures what it reads from the analysis ring; the frames the ring had to drop the
// audio thread measures itself and hands over in a single-producer single-consumer queue, so
// that no peak is ever lost.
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

	/** Takes count samples into the peak and the sum. */
	template <typename Sample>
	void measure (const Sample* samples, size_t count)
	{
		scan (samples, count);
	}
	void merge (const ChannelLevel& other)
	{
		peak = std::max (peak, other.peak);
		squares += other.squares;
	}

private:
	// Sums and peaks side by side in SSE vectors (every x86-64 has them), in the samples' own
	// precision (plenty for a stretch of a meter's reading): one running sum would wait for each
	// addition before the next, so kVectors vectors take their turns. The vectors' max gives its second operand where either
	// is no number, so a sample that is no number leaves the peaks as they are and makes the sum
	// no number, as one running sum would.
	static constexpr size_t kVectors = 4;

	void scan (const float* samples, size_t count)
	{
		constexpr size_t kLanes = 4;
		const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
		__m128 sums[kVectors];
		__m128 peaks[kVectors];
		for (size_t v = 0; v < kVectors; ++v)
		{
			sums[v] = _mm_setzero_ps ();
			peaks[v] = _mm_set1_ps (peak);
		}
		size_t i = 0;
		for (; i + kVectors * kLanes <= count; i += kVectors * kLanes)
			for (size_t v = 0; v < kVectors; ++v)
			{
				const __m128 value = _mm_loadu_ps (samples + i + v * kLanes);
				peaks[v] = _mm_max_ps (_mm_and_ps (value, magnitude), peaks[v]);
				sums[v] = _mm_add_ps (sums[v], _mm_mul_ps (value, value));
			}
		for (size_t v = 1; v < kVectors; ++v)
		{
			sums[0] = _mm_add_ps (sums[0], sums[v]);
			peaks[0] = _mm_max_ps (peaks[v], peaks[0]);
		}
		float lanePeaks[kLanes];
		float laneSums[kLanes];
		_mm_storeu_ps (lanePeaks, peaks[0]);
		_mm_storeu_ps (laneSums, sums[0]);
		for (; i < count; ++i)
			take (lanePeaks[i % kLanes], laneSums[i % kLanes], samples[i]);
		peak = std::max (std::max (lanePeaks[0], lanePeaks[1]), std::max (lanePeaks[2], lanePeaks[3]));
		squares += static_cast<double> ((laneSums[0] + laneSums[1]) + (laneSums[2] + laneSums[3]));
	}
	void scan (const double* samples, size_t count)
	{
		constexpr size_t kLanes = 4;  // two vectors of two, converted to one vector of floats
		const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7FFFFFFFFFFFFFFF));
		__m128d sums[2 * kVectors];
		__m128d peaks[2 * kVectors];
		for (size_t v = 0; v < 2 * kVectors; ++v)
		{
			sums[v] = _mm_setzero_pd ();
			peaks[v] = _mm_set1_pd (peak);
		}
		size_t i = 0;
		for (; i + kVectors * kLanes <= count; i += kVectors * kLanes)
			for (size_t v = 0; v < kVectors; ++v)
			{
				const __m128d low = _mm_loadu_pd (samples + i + v * kLanes);
				const __m128d high = _mm_loadu_pd (samples + i + v * kLanes + 2);
				peaks[2 * v] = _mm_max_pd (_mm_and_pd (low, magnitude), peaks[2 * v]);
				peaks[2 * v + 1] = _mm_max_pd (_mm_and_pd (high, magnitude), peaks[2 * v + 1]);
				sums[2 * v] = _mm_add_pd (sums[2 * v], _mm_mul_pd (low, low));
				sums[2 * v + 1] = _mm_add_pd (sums[2 * v + 1], _mm_mul_pd (high, high));
			}
		for (size_t v = 2; v < 2 * kVectors; ++v)
		{
			sums[v % 2] = _mm_add_pd (sums[v % 2], sums[v]);
			peaks[v % 2] = _mm_max_pd (peaks[v], peaks[v % 2]);
		}
		double lanePeaks[kLanes];
		double laneSums[kLanes];
		_mm_storeu_pd (lanePeaks, peaks[0]);
		_mm_storeu_pd (lanePeaks + 2, peaks[1]);
		_mm_storeu_pd (laneSums, sums[0]);
		_mm_storeu_pd (laneSums + 2, sums[1]);
		for (; i < count; ++i)
			take (lanePeaks[i % kLanes], laneSums[i % kLanes], samples[i]);
		peak = static_cast<float> (std::max (std::max (lanePeaks[0], lanePeaks[1]), std::max (lanePeaks[2], lanePeaks[3])));
		squares += (laneSums[0] + laneSums[1]) + (laneSums[2] + laneSums[3]);
	}
	template <typename Sample>
	static void take (Sample& peak, Sample& sum, Sample value)
	{
		peak = std::max (peak, std::fabs (value));
		sum += value * value;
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
	/** Records the queue holds: each the levels of frames the analysis ring dropped. The writer
	    keeps adding to the record it could not hand over, so a full queue loses no peak, only
	    the split into blocks. */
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
