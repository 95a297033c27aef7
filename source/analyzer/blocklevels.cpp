/*
 * Merges block measurements and runs a single-writer, single-reader ring of level records. The
 * ring's two positions only grow, and each record lands in slot position & kMask, which works
 * because kCapacity is a power of two.
 */
#include "analyzer/blocklevels.h"

namespace kv {

void BlockLevels::merge (const BlockLevels& other)
{
	for (int channel = 0; channel < 2; ++channel)
	{
		input[channel].merge (other.input[channel]);
		output[channel].merge (other.output[channel]);
	}
	frames += other.frames;
}

BlockLevelQueue::BlockLevelQueue ()
: records (new BlockLevels[kCapacity] ())
{
}

bool BlockLevelQueue::push (const BlockLevels& levels)
{
	const uint64_t position = writePosition.load (std::memory_order_relaxed);
	// Unread records are write minus read: for example, write 1030 and read 6 give 1024, so the
	// queue is full.
	if (position - readPosition.load (std::memory_order_acquire) >= kCapacity)
		return false;
	records[static_cast<size_t> (position & kMask)] = levels;
	writePosition.store (position + 1, std::memory_order_release);
	return true;
}

size_t BlockLevelQueue::pop (BlockLevels* levels, size_t maxCount)
{
	const uint64_t position = readPosition.load (std::memory_order_relaxed);
	const uint64_t written = writePosition.load (std::memory_order_acquire);
	// Unread records never exceed kCapacity, so the difference fits a size_t.
	const size_t taken = std::min (maxCount, static_cast<size_t> (written - position));
	for (size_t i = 0; i < taken; ++i)
		levels[i] = records[static_cast<size_t> ((position + i) & kMask)];
	// Stored only after the copies, so the writer reuses those slots only once they are read.
	readPosition.store (position + taken, std::memory_order_release);
	return taken;
}

void BlockLevelQueue::startReading ()
{
	readerGeneration.fetch_add (1, std::memory_order_relaxed);
	// Moving the read position up to the write position drops every unread record without copying
	// it.
	readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release);
}

} // namespace kv
