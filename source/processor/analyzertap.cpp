/*
 * Holds the tap's untemplated steps: creating and publishing the ring, activation, and the
 * bookkeeping that ends each block. Every take call reserves a span, fills it, and finishBlock
 * commits it; frames the ring had no room for have their levels queued instead.
 */
#include "processor/analyzertap.h"

#include "analyzer/ringregistry.h"

#include <algorithm>
#include <new>

namespace kv {

bool AnalyzerTap::open ()
{
	if (ring)
		return true;
	// With nothrow a failed allocation leaves ring empty and open returns false instead of
	// throwing.
	ring = std::shared_ptr<AnalysisRing> (new (std::nothrow) AnalysisRing);
	if (!ring)
		return false;
	published = RingRegistry::publish (ring);
	return true;
}

void AnalyzerTap::close ()
{
	deactivate ();
	// A token of 0 means nothing was published.
	if (published != 0)
		RingRegistry::withdraw (published);
	published = 0;
	ring.reset ();
}

bool AnalyzerTap::activate (double sampleRate)
{
	deactivate ();
	if (!ring)
		return false;
	active = true;
	ring->startRate (sampleRate);
	return true;
}

void AnalyzerTap::deactivate ()
{
	active = false;
}

void AnalyzerTap::startLevels ()
{
	const uint32_t generation = ring->levels ().generation ();
	if (generation == levelGeneration)
		return;
	levelGeneration = generation;
	pendingLevels = BlockLevels {};
}

void AnalyzerTap::finishBlock (int32_t count)
{
	// Frames asked for minus frames reserved: 512 asked and 384 reserved give 128 dropped frames
	// to count.
	const uint32_t dropped = static_cast<uint32_t> (count) - static_cast<uint32_t> (pendingSpan.count ());
	if (dropped > 0 || pendingLevels.frames > 0)
	{
		pendingLevels.frames += dropped;
		// A full queue keeps pendingLevels, so later drops add to them.
		if (ring->levels ().push (pendingLevels))
			pendingLevels = BlockLevels {};
	}
	ring->commit (pendingSpan);
}

void AnalyzerTap::copyInputToOutput ()
{
	const AnalysisRing::Channel pairs[2][2] = {{AnalysisRing::inputLeft, AnalysisRing::outputLeft},
	                                           {AnalysisRing::inputRight, AnalysisRing::outputRight}};
	for (const auto& pair : pairs)
	{
		const float* from = ring->channel (pair[0]);
		float* to = ring->channel (pair[1]);
		// A span may wrap: firstCount slots from slot to the end, then secondCount from the start.
		std::copy_n (from + pendingSpan.slot, pendingSpan.firstCount, to + pendingSpan.slot);
		std::copy_n (from, pendingSpan.secondCount, to);
	}
}

void AnalyzerTap::takeSilence (int32_t count)
{
	startLevels ();
	pendingSpan = ring->reserve (static_cast<size_t> (count));
	for (int which = 0; which < AnalysisRing::kChannels; ++which)
	{
		float* storage = ring->channel (static_cast<AnalysisRing::Channel> (which));
		std::fill_n (storage + pendingSpan.slot, pendingSpan.firstCount, 0.0f);
		std::fill_n (storage, pendingSpan.secondCount, 0.0f);
	}
	finishBlock (count);
}

} // namespace kv
