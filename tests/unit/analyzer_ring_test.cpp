// The analysis ring: frames arrive in order, a full ring drops the newest and counts them, a
// reader that joins skips the past, and a producer and a reader thread share it without a race
// (the ThreadSanitizer run takes AnalysisRingThreads).
#include "analyzer/analysisring.h"
#include "analyzer/analyzerfeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace kv {
namespace {

/** Frames whose input counts up from first and whose output is the negated count. */
struct CountingFrames
{
	CountingFrames (size_t count, float first)
	: input (count), output (count)
	{
		for (size_t i = 0; i < count; ++i)
		{
			input[i] = first + static_cast<float> (i);
			output[i] = -input[i];
		}
	}
	std::vector<float> input;
	std::vector<float> output;
};

TEST (AnalysisRing, FramesArriveInOrderAcrossTheWrap)
{
	AnalysisRing ring;
	ring.addReader ();
	std::vector<float> in (AnalysisRing::kCapacity), out (AnalysisRing::kCapacity);
	float next = 0.0f;
	float expected = 0.0f;
	// Blocks of an odd length walk the write position over the end of the storage many times.
	for (int round = 0; round < 200; ++round)
	{
		const CountingFrames block (1531, next);
		ring.write (block.input.data (), block.output.data (), block.input.size ());
		next += 1531.0f;
		const size_t count = ring.read (in.data (), out.data (), in.size ());
		ASSERT_EQ (count, 1531u);
		for (size_t i = 0; i < count; ++i, expected += 1.0f)
		{
			ASSERT_EQ (in[i], expected);
			ASSERT_EQ (out[i], -expected);
		}
	}
	EXPECT_EQ (ring.dropped (), 0u);
}

TEST (AnalysisRing, FullRingDropsTheNewestAndCountsThem)
{
	AnalysisRing ring;
	ring.addReader ();
	const CountingFrames frames (AnalysisRing::kCapacity + 100, 0.0f);
	ring.write (frames.input.data (), frames.output.data (), frames.input.size ());
	EXPECT_EQ (ring.dropped (), 100u);
	EXPECT_EQ (ring.writable (), 0u);
	std::vector<float> in (AnalysisRing::kCapacity + 100), out (in.size ());
	ASSERT_EQ (ring.read (in.data (), out.data (), in.size ()), AnalysisRing::kCapacity);
	EXPECT_EQ (in.front (), 0.0f);
	EXPECT_EQ (in[AnalysisRing::kCapacity - 1], static_cast<float> (AnalysisRing::kCapacity - 1));
}

TEST (AnalysisRing, ReaderThatJoinsSkipsWhatCameBefore)
{
	AnalysisRing ring;
	EXPECT_FALSE (ring.hasReader ());
	const CountingFrames early (1000, 0.0f);
	ring.write (early.input.data (), early.output.data (), early.input.size ());
	ring.addReader ();
	EXPECT_TRUE (ring.hasReader ());
	const CountingFrames late (10, 5000.0f);
	ring.write (late.input.data (), late.output.data (), late.input.size ());
	std::vector<float> in (2000), out (2000);
	ASSERT_EQ (ring.read (in.data (), out.data (), in.size ()), 10u);
	EXPECT_EQ (in[0], 5000.0f);
	ring.removeReader ();
	EXPECT_FALSE (ring.hasReader ());
}

TEST (AnalysisRing, ANewRateStartsAfterTheFramesOfTheOldOne)
{
	AnalysisRing ring;
	ring.addReader ();
	ring.startRate (48000.0);
	const CountingFrames old (300, 0.0f);
	ring.write (old.input.data (), old.output.data (), old.input.size ());
	ring.startRate (96000.0);
	const CountingFrames fresh (20, 1000.0f);
	ring.write (fresh.input.data (), fresh.output.data (), fresh.input.size ());
	EXPECT_EQ (ring.rate (), 96000.0);
	ring.skipToRateStart ();
	std::vector<float> in (400), out (400);
	ASSERT_EQ (ring.read (in.data (), out.data (), in.size ()), 20u);
	EXPECT_EQ (in[0], 1000.0f);
}

TEST (AnalysisRingThreads, ProducerAndReaderKeepEveryFrameInOrder)
{
	auto ring = std::make_shared<AnalysisRing> ();
	ring->addReader ();
	ring->startRate (48000.0);
	std::atomic<bool> stop {false};
	uint64_t produced = 0;
	// The producer writes blocks as an audio thread would, as fast as the ring takes them, with
	// counts that stay exact in a float (they wrap at 2^24).
	std::thread producer ([&] {
		constexpr size_t kBlock = 480;
		std::vector<float> in (kBlock), out (kBlock);
		while (!stop.load ())
		{
			if (ring->writable () < kBlock)
			{
				std::this_thread::yield ();
				continue;
			}
			for (size_t i = 0; i < kBlock; ++i, ++produced)
			{
				in[i] = static_cast<float> (produced & 0xFFFFFF);
				out[i] = -in[i];
			}
			ring->write (in.data (), out.data (), kBlock);
		}
	});
	uint64_t consumed = 0;
	bool inOrder = true;
	std::vector<float> in (1000), out (1000);
	const auto end = std::chrono::steady_clock::now () + std::chrono::seconds (3);
	while (std::chrono::steady_clock::now () < end && inOrder)
	{
		const size_t count = ring->read (in.data (), out.data (), in.size ());
		for (size_t i = 0; i < count; ++i, ++consumed)
			inOrder = inOrder && in[i] == static_cast<float> (consumed & 0xFFFFFF) && out[i] == -in[i];
	}
	stop.store (true);
	producer.join ();
	while (const size_t count = ring->read (in.data (), out.data (), in.size ()))
		for (size_t i = 0; i < count; ++i, ++consumed)
			inOrder = inOrder && in[i] == static_cast<float> (consumed & 0xFFFFFF);
	EXPECT_TRUE (inOrder) << "frame " << consumed;
	EXPECT_EQ (consumed, produced);
	EXPECT_EQ (ring->dropped (), 0u);
	EXPECT_GT (consumed, 100000u);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// A host that renders faster than real time keeps the writer ahead of the editor's reader: one
// update takes at most a ring's worth (at 48 kHz, 4096 points with a hop of 1024: 32 analyses
// and the one a partial hop may complete), however much the writer adds meanwhile.
TEST (AnalyzerFeedThreads, OneUpdateReadsAtMostARingsWorth)
{
	auto ring = std::make_shared<AnalysisRing> ();
	ring->startRate (48000.0);
	AnalyzerFeed feed;
	feed.connect (ring);
	feed.addViewer ();

	constexpr size_t kChunk = 512;
	constexpr size_t kChunks = 40 * AnalysisRing::kCapacity / kChunk;
	const CountingFrames chunk (kChunk, 0.f);
	// The writer adds forty rings' worth as fast as the reader frees room, until told to stop.
	std::atomic<bool> started {false};
	std::atomic<bool> stop {false};
	std::thread writer ([&] {
		for (size_t written = 0; written < kChunks && !stop;)
		{
			if (ring->writable () < kChunk)
			{
				started = true;
				std::this_thread::yield ();
				continue;
			}
			ring->write (chunk.input.data (), chunk.output.data (), kChunk);
			++written;
		}
		started = true;
	});
	while (!started)
		std::this_thread::yield ();
	feed.update ();
	const size_t analyses = feed.analyzer ().frames ();
	stop = true;
	writer.join ();
	EXPECT_LE (analyses, AnalysisRing::kCapacity / 1024 + 1);
	EXPECT_GT (analyses, 0u);
}

} // namespace
} // namespace kv
