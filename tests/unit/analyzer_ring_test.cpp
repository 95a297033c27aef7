// The analysis ring: frames arrive in order with their four channels apart, a full ring drops the
// newest and counts them, a reader that joins skips the past, and a producer and a reader thread
// share it without a race (the ThreadSanitizer run takes AnalysisRingThreads).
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

/** The four channels of a frame counted n, each told apart exactly in single precision. */
struct CountedFrame
{
	explicit CountedFrame (float n) : inputLeft (n), inputRight (-n), outputLeft (2.0f * n), outputRight (-2.0f * n) {}
	float inputLeft, inputRight, outputLeft, outputRight;
};

/** Channels of frames, each apart: written from, or read into. */
struct Channels
{
	explicit Channels (size_t count) : inputLeft (count), inputRight (count), outputLeft (count), outputRight (count) {}
	StereoSamples input () const { return {inputLeft.data (), inputRight.data ()}; }
	StereoSamples output () const { return {outputLeft.data (), outputRight.data ()}; }
	StereoBuffers inputRoom () { return {inputLeft.data (), inputRight.data ()}; }
	StereoBuffers outputRoom () { return {outputLeft.data (), outputRight.data ()}; }
	size_t read (AnalysisRing& ring, size_t maxCount) { return ring.read (inputRoom (), outputRoom (), maxCount); }
	void set (size_t i, const CountedFrame& frame)
	{
		inputLeft[i] = frame.inputLeft;
		inputRight[i] = frame.inputRight;
		outputLeft[i] = frame.outputLeft;
		outputRight[i] = frame.outputRight;
	}
	bool holds (size_t i, const CountedFrame& frame) const
	{
		return inputLeft[i] == frame.inputLeft && inputRight[i] == frame.inputRight &&
		       outputLeft[i] == frame.outputLeft && outputRight[i] == frame.outputRight;
	}
	std::vector<float> inputLeft, inputRight, outputLeft, outputRight;
};

/** Frames counted up from first. */
struct CountingFrames : Channels
{
	CountingFrames (size_t count, float first) : Channels (count)
	{
		for (size_t i = 0; i < count; ++i)
			set (i, CountedFrame (first + static_cast<float> (i)));
	}
	void writeTo (AnalysisRing& ring) const { ring.write (input (), output (), inputLeft.size ()); }
};

TEST (AnalysisRing, FramesArriveInOrderAcrossTheWrap)
{
	AnalysisRing ring;
	ring.addReader ();
	Channels read (AnalysisRing::kCapacity);
	float next = 0.0f;
	float expected = 0.0f;
	// Blocks of an odd length walk the write and read positions over the end of the storage
	// many times.
	for (int round = 0; round < 200; ++round)
	{
		CountingFrames (1531, next).writeTo (ring);
		next += 1531.0f;
		const size_t count = read.read (ring, AnalysisRing::kCapacity);
		ASSERT_EQ (count, 1531u);
		for (size_t i = 0; i < count; ++i, expected += 1.0f)
			ASSERT_TRUE (read.holds (i, CountedFrame (expected))) << "frame " << expected;
	}
	EXPECT_EQ (ring.dropped (), 0u);
}

TEST (AnalysisRing, FullRingDropsTheNewestAndCountsThem)
{
	AnalysisRing ring;
	ring.addReader ();
	CountingFrames (AnalysisRing::kCapacity + 100, 0.0f).writeTo (ring);
	EXPECT_EQ (ring.dropped (), 100u);
	EXPECT_EQ (ring.writable (), 0u);
	Channels read (AnalysisRing::kCapacity + 100);
	ASSERT_EQ (read.read (ring, AnalysisRing::kCapacity + 100), AnalysisRing::kCapacity);
	EXPECT_TRUE (read.holds (0, CountedFrame (0.0f)));
	const size_t last = AnalysisRing::kCapacity - 1;
	EXPECT_TRUE (read.holds (last, CountedFrame (static_cast<float> (last))));
}

TEST (AnalysisRing, ReaderThatJoinsSkipsWhatCameBefore)
{
	AnalysisRing ring;
	EXPECT_FALSE (ring.hasReader ());
	CountingFrames (1000, 0.0f).writeTo (ring);
	ring.addReader ();
	EXPECT_TRUE (ring.hasReader ());
	CountingFrames (10, 5000.0f).writeTo (ring);
	Channels read (2000);
	ASSERT_EQ (read.read (ring, 2000), 10u);
	EXPECT_TRUE (read.holds (0, CountedFrame (5000.0f)));
	ring.removeReader ();
	EXPECT_FALSE (ring.hasReader ());
}

TEST (AnalysisRing, ANewRateStartsAfterTheFramesOfTheOldOne)
{
	AnalysisRing ring;
	ring.addReader ();
	ring.startRate (48000.0);
	CountingFrames (300, 0.0f).writeTo (ring);
	ring.startRate (96000.0);
	CountingFrames (20, 1000.0f).writeTo (ring);
	EXPECT_EQ (ring.rate (), 96000.0);
	ring.skipToRateStart ();
	Channels read (400);
	ASSERT_EQ (read.read (ring, 400), 20u);
	EXPECT_TRUE (read.holds (0, CountedFrame (1000.0f)));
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
		Channels block (kBlock);
		while (!stop.load ())
		{
			if (ring->writable () < kBlock)
			{
				std::this_thread::yield ();
				continue;
			}
			for (size_t i = 0; i < kBlock; ++i, ++produced)
				block.set (i, CountedFrame (static_cast<float> (produced & 0xFFFFFF)));
			ring->write (block.input (), block.output (), kBlock);
		}
	});
	uint64_t consumed = 0;
	bool inOrder = true;
	Channels read (1000);
	const auto readInOrder = [&] {
		const size_t count = read.read (*ring, 1000);
		for (size_t i = 0; i < count; ++i, ++consumed)
			inOrder = inOrder && read.holds (i, CountedFrame (static_cast<float> (consumed & 0xFFFFFF)));
		return count;
	};
	const auto end = std::chrono::steady_clock::now () + std::chrono::seconds (3);
	while (std::chrono::steady_clock::now () < end && inOrder)
		readInOrder ();
	stop.store (true);
	producer.join ();
	while (readInOrder () > 0)
		;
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
			chunk.writeTo (*ring);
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
