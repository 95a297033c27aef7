#include "processor/analyzertap.h"

#include "analyzer/ringregistry.h"

#include <algorithm>
#include <new>

namespace kv {

bool AnalyzerTap::open ()
{
	if (ring)
		return true;
	ring = std::shared_ptr<AnalysisRing> (new (std::nothrow) AnalysisRing);
	if (!ring)
		return false;
	published = RingRegistry::publish (ring);
	return true;
}

void AnalyzerTap::close ()
{
	deactivate ();
	if (published != 0)
		RingRegistry::withdraw (published);
	published = 0;
	ring.reset ();
}

bool AnalyzerTap::activate (int32_t capacity, double sampleRate)
{
	deactivate ();
	if (!ring || capacity <= 0)
		return false;
	const auto frames = static_cast<size_t> (capacity);
	input.reset (new (std::nothrow) float[frames] ());
	if (!input)
		return false;
	scratchCapacity = capacity;
	ring->startRate (sampleRate);
	return true;
}

void AnalyzerTap::deactivate ()
{
	scratchCapacity = 0;
	input.reset ();
}

void AnalyzerTap::startLevels ()
{
	const uint32_t generation = ring->levels ().generation ();
	if (generation == levelGeneration)
		return;
	levelGeneration = generation;
	pendingLevels = BlockLevels {};
}

void AnalyzerTap::handOverLevels (int32_t count)
{
	pendingLevels.frames += static_cast<uint32_t> (count);
	if (ring->levels ().push (pendingLevels))
		pendingLevels = BlockLevels {};
}

void AnalyzerTap::takeSilence (int32_t count)
{
	startLevels ();
	handOverLevels (count);
	const AnalysisRing::WriteSpan span = ring->reserve (static_cast<size_t> (count));
	std::fill (span.first, span.first + span.firstCount, AnalysisFrame {0.0f, 0.0f});
	std::fill (span.second, span.second + span.secondCount, AnalysisFrame {0.0f, 0.0f});
	ring->commit (span);
}

} // namespace kv
