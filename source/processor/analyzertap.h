// The processor's side of the analyzer: owns the ring (shared with whoever reads it) and the
// scratch for the mono sums, and publishes the ring for the controller to find.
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
	/** Mono input of the next frames, as (left + right) / 2; at most the capacity. */
	template <typename Sample>
	void takeInput (const Sample* left, const Sample* right, int32_t count)
	{
		for (int32_t i = 0; i < count; ++i)
			input[i] = static_cast<float> (0.5 * (static_cast<double> (left[i]) + static_cast<double> (right[i])));
	}
	/** Mono output of the same frames; hands the pair to the ring. */
	template <typename Sample>
	void takeOutput (const Sample* left, const Sample* right, int32_t count)
	{
		for (int32_t i = 0; i < count; ++i)
			output[i] = static_cast<float> (0.5 * (static_cast<double> (left[i]) + static_cast<double> (right[i])));
		ring->write (input.get (), output.get (), static_cast<size_t> (count));
	}
	/** A block of count frames in and out where both are the same (bypass, silence). */
	template <typename Sample>
	void takeUnchanged (const Sample* left, const Sample* right, int32_t count)
	{
		for (int32_t start = 0; start < count; start += scratchCapacity)
		{
			const int32_t n = count - start < scratchCapacity ? count - start : scratchCapacity;
			takeInput (left + start, right + start, n);
			ring->write (input.get (), input.get (), static_cast<size_t> (n));
		}
	}
	/** count frames of silence in and out. */
	void takeSilence (int32_t count);

private:
	std::shared_ptr<AnalysisRing> ring;
	std::unique_ptr<float[]> input;
	std::unique_ptr<float[]> output;
	std::unique_ptr<float[]> silence;
	int32_t scratchCapacity = 0;
	uint64_t published = 0;
};

} // namespace kv
