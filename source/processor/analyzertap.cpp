#include "processor/analyzertap.h"

#include "analyzer/ringregistry.h"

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
	output.reset (new (std::nothrow) float[frames] ());
	silence.reset (new (std::nothrow) float[frames] ());
	if (!input || !output || !silence)
	{
		deactivate ();
		return false;
	}
	scratchCapacity = capacity;
	ring->startRate (sampleRate);
	return true;
}

void AnalyzerTap::deactivate ()
{
	scratchCapacity = 0;
	input.reset ();
	output.reset ();
	silence.reset ();
}

void AnalyzerTap::takeSilence (int32_t count)
{
	for (int32_t start = 0; start < count; start += scratchCapacity)
	{
		const int32_t n = count - start < scratchCapacity ? count - start : scratchCapacity;
		ring->write (silence.get (), silence.get (), static_cast<size_t> (n));
	}
}

} // namespace kv
