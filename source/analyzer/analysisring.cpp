/*
 * Carries frames of audio from the audio thread to the editor's thread through one reserve, fill
 * and commit cycle per write. Both positions are 64-bit frame counters that only grow, and a slot
 * is position & kMask, which requires kCapacity to be a power of two. The writer publishes filled
 * frames by a release store of writePosition that read acquires. The reader frees slots by a
 * release store of readPosition that writable acquires, so a slot is overwritten only after its
 * frame has been copied out.
 */
#include "analyzer/analysisring.h"

#include <algorithm>

namespace kv {

AnalysisRing::AnalysisRing ()
: samples (new float[kChannels * kCapacity] ())
{
}

size_t AnalysisRing::writable () const
{
	const uint64_t written = writePosition.load (std::memory_order_relaxed);
	// For example, with 40000 frames written and 10000 read, 30000 are unread and 2768 slots are
	// free.
	return kCapacity - static_cast<size_t> (written - readPosition.load (std::memory_order_acquire));
}

AnalysisRing::WriteSpan AnalysisRing::reserve (size_t count)
{
	const size_t taken = std::min (count, writable ());
	if (taken < count)
		droppedCount.fetch_add (count - taken, std::memory_order_relaxed);
	const size_t slot = static_cast<size_t> (writePosition.load (std::memory_order_relaxed) & kMask);
	// A span that reaches the end of the storage is split in two: slot 32760 with 20 frames taken
	// gives 8 frames up to the end and 12 from slot 0.
	const size_t first = std::min (taken, kCapacity - slot);
	return {slot, first, taken - first};
}

void AnalysisRing::commit (const WriteSpan& span)
{
	const uint64_t position = writePosition.load (std::memory_order_relaxed);
	// Only the writer changes writePosition, so the relaxed load is exact, and the release store
	// makes the filled samples visible before the new position.
	writePosition.store (position + span.count (), std::memory_order_release);
}

void AnalysisRing::write (StereoSamples input, StereoSamples output, size_t count)
{
	const WriteSpan span = reserve (count);
	const float* sources[kChannels] = {input.left, input.right, output.left, output.right};
	for (int which = 0; which < kChannels; ++which)
		fill (static_cast<Channel> (which), span, sources[which]);
	commit (span);
}

void AnalysisRing::startRate (double sampleRate)
{
	// The start is stored before the release store of the rate, so a reader that has acquired the
	// new rate also sees where it began.
	rateStart.store (writePosition.load (std::memory_order_relaxed), std::memory_order_relaxed);
	currentRate.store (sampleRate, std::memory_order_release);
}

void AnalysisRing::addReader ()
{
	if (readerCount.fetch_add (1, std::memory_order_relaxed) == 0)
	{
		// Only the first reader jumps past the frames written while nobody read; later readers
		// share the same position.
		readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release);
		levelQueue.startReading ();
	}
}

void AnalysisRing::removeReader ()
{
	readerCount.fetch_sub (1, std::memory_order_relaxed);
}

void AnalysisRing::skipToRateStart ()
{
	const uint64_t start = rateStart.load (std::memory_order_relaxed);
	// The read position only moves forward here, so frames that were read past the start are never
	// offered again.
	if (readPosition.load (std::memory_order_relaxed) < start)
		readPosition.store (start, std::memory_order_release);
}

size_t AnalysisRing::read (StereoBuffers input, StereoBuffers output, size_t maxCount)
{
	const uint64_t position = readPosition.load (std::memory_order_relaxed);
	const uint64_t written = writePosition.load (std::memory_order_acquire);
	// The count of unread frames is at most kCapacity, because the writer never reserves past the
	// read position.
	const size_t taken = std::min (maxCount, static_cast<size_t> (written - position));
	const size_t slot = static_cast<size_t> (position & kMask);
	const size_t first = std::min (taken, kCapacity - slot);
	float* const destinations[kChannels] = {input.left, input.right, output.left, output.right};
	for (int which = 0; which < kChannels; ++which)
	{
		const float* storage = channel (static_cast<Channel> (which));
		std::copy_n (storage + slot, first, destinations[which]);
		std::copy_n (storage, taken - first, destinations[which] + first);
	}
	readPosition.store (position + taken, std::memory_order_release);
	return taken;
}

} // namespace kv
