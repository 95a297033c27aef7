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

namespace levelvectors {

// The SSE vectors (every x86-64 has them) a channel is measured in, in the samples' own precision.
struct Floats
{
	using Sample = float;
	using Vector = __m128;
	static constexpr size_t kWidth = 4;
	static Vector load (const float* from) { return _mm_loadu_ps (from); }
	static Vector fill (float value) { return _mm_set1_ps (value); }
	static Vector magnitude (Vector value) { return _mm_and_ps (value, _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF))); }
	// Gives its second operand where either is no number.
	static Vector max (Vector a, Vector b) { return _mm_max_ps (a, b); }
	static Vector add (Vector a, Vector b) { return _mm_add_ps (a, b); }
	static Vector mul (Vector a, Vector b) { return _mm_mul_ps (a, b); }
	static void store (float* to, Vector value) { _mm_storeu_ps (to, value); }
};

struct Doubles
{
	using Sample = double;
	using Vector = __m128d;
	static constexpr size_t kWidth = 2;
	static Vector load (const double* from) { return _mm_loadu_pd (from); }
	static Vector fill (double value) { return _mm_set1_pd (value); }
	static Vector magnitude (Vector value)
	{
		return _mm_and_pd (value, _mm_castsi128_pd (_mm_set1_epi64x (0x7FFFFFFFFFFFFFFF)));
	}
	static Vector max (Vector a, Vector b) { return _mm_max_pd (a, b); }
	static Vector add (Vector a, Vector b) { return _mm_add_pd (a, b); }
	static Vector mul (Vector a, Vector b) { return _mm_mul_pd (a, b); }
	static void store (double* to, Vector value) { _mm_storeu_pd (to, value); }
};

} // namespace levelvectors

struct ChannelLevel
{
	float peak = 0.0f;     // the largest magnitude of a sample
	double squares = 0.0;  // the sum of the samples' squares

	/** Takes count samples into the peak and the sum. */
	void measure (const float* samples, size_t count) { scan<levelvectors::Floats> (samples, count); }
	void measure (const double* samples, size_t count) { scan<levelvectors::Doubles> (samples, count); }
	void merge (const ChannelLevel& other)
	{
		peak = std::max (peak, other.peak);
		squares += other.squares;
	}

private:
	// Sums and peaks side by side in vectors (plenty of precision for a stretch of a meter's
	// reading): one running sum would wait for each addition before the next, so kVectors vectors
	// take their turns. A sample that is no number leaves the peaks as they are (the vectors' max
	// keeps its second operand then) and makes the sum no number, as one running sum would.
	template <typename Vectors>
	void scan (const typename Vectors::Sample* samples, size_t count)
	{
		using Sample = typename Vectors::Sample;
		using Vector = typename Vectors::Vector;
		constexpr size_t kVectors = 4;
		constexpr size_t kWidth = Vectors::kWidth;
		Vector sums[kVectors];
		Vector peaks[kVectors];
		for (size_t v = 0; v < kVectors; ++v)
		{
			sums[v] = Vectors::fill (Sample (0));
			peaks[v] = Vectors::fill (static_cast<Sample> (peak));
		}
		size_t i = 0;
		for (; i + kVectors * kWidth <= count; i += kVectors * kWidth)
			for (size_t v = 0; v < kVectors; ++v)
			{
				const Vector value = Vectors::load (samples + i + v * kWidth);
				peaks[v] = Vectors::max (Vectors::magnitude (value), peaks[v]);
				sums[v] = Vectors::add (sums[v], Vectors::mul (value, value));
			}
		for (size_t v = 1; v < kVectors; ++v)
		{
			sums[0] = Vectors::add (sums[0], sums[v]);
			peaks[0] = Vectors::max (peaks[v], peaks[0]);
		}
		Sample lanePeaks[kWidth];
		Sample laneSums[kWidth];
		Vectors::store (lanePeaks, peaks[0]);
		Vectors::store (laneSums, sums[0]);
		for (; i < count; ++i)
		{
			lanePeaks[i % kWidth] = std::max (lanePeaks[i % kWidth], std::fabs (samples[i]));
			laneSums[i % kWidth] += samples[i] * samples[i];
		}
		Sample largest = lanePeaks[0];
		Sample sum = laneSums[0];
		for (size_t lane = 1; lane < kWidth; ++lane)
		{
			largest = std::max (largest, lanePeaks[lane]);
			sum += laneSums[lane];
		}
		peak = static_cast<float> (largest);
		squares += static_cast<double> (sum);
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
