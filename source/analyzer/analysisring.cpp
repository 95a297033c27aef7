#include "analyzer/analysisring.h"

#include <algorithm>
#include <cstring>

namespace kv {

AnalysisRing::AnalysisRing ()
: inputs (new float[kCapacity] ())
, outputs (new float[kCapacity] ())
{
}

size_t AnalysisRing::writable () const
{
	const uint64_t written = writePosition.load (std::memory_order_relaxed);
	return kCapacity - static_cast<size_t> (written - readPosition.load (std::memory_order_acquire));
}

void AnalysisRing::write (const float* input, const float* output, size_t count)
{
	const uint64_t position = writePosition.load (std::memory_order_relaxed);
	const size_t taken = std::min (count, writable ());
	const size_t slot = static_cast<size_t> (position & kMask);
	const size_t first = std::min (taken, kCapacity - slot);
	std::memcpy (inputs.get () + slot, input, first * sizeof (float));
	std::memcpy (outputs.get () + slot, output, first * sizeof (float));
	std::memcpy (inputs.get (), input + first, (taken - first) * sizeof (float));
	std::memcpy (outputs.get (), output + first, (taken - first) * sizeof (float));
	writePosition.store (position + taken, std::memory_order_release);
	if (taken < count)
		droppedCount.fetch_add (count - taken, std::memory_order_relaxed);
}

void AnalysisRing::startRate (double sampleRate)
{
	rateStart.store (writePosition.load (std::memory_order_relaxed), std::memory_order_relaxed);
	currentRate.store (sampleRate, std::memory_order_release);
}

void AnalysisRing::addReader ()
{
	if (readerCount.fetch_add (1, std::memory_order_relaxed) == 0)
		readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release);
}

void AnalysisRing::removeReader ()
{
	readerCount.fetch_sub (1, std::memory_order_relaxed);
}

void AnalysisRing::skipToRateStart ()
{
	const uint64_t start = rateStart.load (std::memory_order_relaxed);
	if (readPosition.load (std::memory_order_relaxed) < start)
		readPosition.store (start, std::memory_order_release);
}

size_t AnalysisRing::read (float* input, float* output, size_t maxCount)
{
	const uint64_t position = readPosition.load (std::memory_order_relaxed);
	const uint64_t written = writePosition.load (std::memory_order_acquire);
	const size_t taken = std::min (maxCount, static_cast<size_t> (written - position));
	const size_t slot = static_cast<size_t> (position & kMask);
	const size_t first = std::min (taken, kCapacity - slot);
	std::memcpy (input, inputs.get () + slot, first * sizeof (float));
	std::memcpy (output, outputs.get () + slot, first * sizeof (float));
	std::memcpy (input + first, inputs.get (), (taken - first) * sizeof (float));
	std::memcpy (output + first, outputs.get (), (taken - first) * sizeof (float));
	readPosition.store (position + taken, std::memory_order_release);
	return taken;
}

} // namespace kv
