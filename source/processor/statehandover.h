// Moving parameter records between the host's main thread and its audio thread without a lock
// the audio thread could block on.
#pragma once

#include "engine/plugparams.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace kv {

/** A record loaded on the main thread, waiting to be taken by the audio thread at the start of
    its next block. The newest load replaces one not yet taken. Only the main thread ever waits
    (while the audio thread copies the record out); the audio thread never does. */
class PendingRecord
{
public:
	/** Main thread. */
	void post (const PlugParams& loaded, uint64_t generation)
	{
		int expected = kEmpty;
		while (!claimForWriting (expected))
			std::this_thread::yield ();
		record = loaded;
		recordGeneration = generation;
		state.store (kReady, std::memory_order_release);
	}

	/** Audio thread; true when a record was waiting. Never blocks. */
	bool take (PlugParams& into, uint64_t& generation)
	{
		int expected = kReady;
		if (!state.compare_exchange_strong (expected, kReading, std::memory_order_acquire))
			return false;
		into = record;
		generation = recordGeneration;
		state.store (kEmpty, std::memory_order_release);
		return true;
	}

private:
	enum : int
	{
		kEmpty,
		kWriting,
		kReady,
		kReading
	};

	bool claimForWriting (int& expected)
	{
		if (state.compare_exchange_weak (expected, kWriting, std::memory_order_acquire))
			return true;
		// An untaken record is simply replaced; only a copy in progress makes the writer wait.
		if (expected == kReading || expected == kWriting)
			expected = kEmpty;
		return false;
	}

	std::atomic<int> state {kEmpty};
	PlugParams record;
	uint64_t recordGeneration = 0;
};

/** The audio thread's latest parameter record, readable on the main thread at any time as one
    consistent record: a triple buffer in which the writer and the reader each own a slot and
    swap it with the shared middle slot. */
class RecordSnapshot
{
public:
	struct Entry
	{
		PlugParams params;
		uint64_t generation = 0;  // the newest loaded state that params includes
	};

	/** Resets all slots; only while no other thread uses the snapshot. */
	void reset (const Entry& entry)
	{
		for (auto& slot : slots)
			slot = entry;
		middle.store (kMiddleStart, std::memory_order_relaxed);
		writeIndex = kWriteStart;
		readIndex = kReadStart;
	}

	/** Audio thread: publishes a new record. Never blocks. */
	void publish (const Entry& entry)
	{
		slots[writeIndex] = entry;
		writeIndex = middle.exchange (writeIndex | kFresh, std::memory_order_acq_rel) & kIndexMask;
	}

	/** Main thread: the most recently published record. */
	const Entry& latest ()
	{
		if (middle.load (std::memory_order_relaxed) & kFresh)
			readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & kIndexMask;
		return slots[readIndex];
	}

private:
	static constexpr int kIndexMask = 3;
	static constexpr int kFresh = 4;
	static constexpr int kWriteStart = 0;
	static constexpr int kMiddleStart = 1;
	static constexpr int kReadStart = 2;

	Entry slots[3];
	std::atomic<int> middle {kMiddleStart};
	int writeIndex = kWriteStart;  // audio thread only
	int readIndex = kReadStart;    // main thread only
};

} // namespace kv
