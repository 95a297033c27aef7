// The analyzer's data path: the processor copies its blocks into the ring it announced, the
// controller takes the ring only from its own process, and the ring outlives whichever side
// goes first (the AddressSanitizer run covers every teardown order).
#include "analyzer/ringregistry.h"
#include "controller/plugcontroller.h"
#include "engine/magnituderesponse.h"
#include "params/peermessages.h"

#include "forwardingpeer.h"
#include "processortestkit.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace kv {
namespace {

using kvhost::ProcessBuffers;

constexpr double kTwoPi = 6.283185307179586;

/** A processor and a controller of one process, connected, and a display's view of the feed. */
class AnalyzerPath : public ::testing::Test
{
protected:
	// Both sides are initialized before the processor connects, so the ring it announces through
	// the forwarding peer reaches an initialized controller; the feed is taken only after that,
	// and the first test asserts it is already available.
	void SetUp () override
	{
		processor->initialize (host.get ());
		controller->initialize (host.get ());
		processor->connect (peer);
		feed = controller->getAnalyzerFeed ();
	}
	// Each step is guarded because some tests remove the viewer or release the processor, peer or
	// controller themselves and clear the matching member. The viewer is removed first, and the
	// processor disconnects before it terminates.
	void TearDown () override
	{
		if (viewing)
			feed->removeViewer ();
		if (processor)
		{
			processor->setActive (false);
			if (peer)
				processor->disconnect (peer);
			processor->terminate ();
		}
		if (controller)
			controller->terminate ();
	}

	// Declares kBlock as the largest block and stores the rate for playSine. A test that changes
	// the rate or sample size calls setActive (false) before calling this again.
	void start (double rate, int32 sampleSize = Vst::kSample32)
	{
		Vst::ProcessSetup setup {Vst::kRealtime, sampleSize, kBlock, rate};
		processor->setupProcessing (setup);
		processor->setActive (true);
		sampleRate = rate;
	}

	// The flag lets TearDown remove exactly the viewer added here; a test that removes it itself
	// must clear the flag.
	void view ()
	{
		feed->addViewer ();
		viewing = true;
	}

	/** Plays a stereo sine (both channels alike) for the given seconds, reading on the way. */
	void playSine (ProcessBuffers& buffers, double frequency, double dbfs, double seconds)
	{
		// Converts dBFS to peak amplitude, for example -12 dBFS gives 10^(-0.6), about 0.251.
		const double amplitude = std::pow (10.0, dbfs / 20.0);
		// Only whole blocks are played: 0.5 s at 48 kHz is 24000 / 512 = 46.875, so 46 blocks.
		const auto blocks = static_cast<int> (seconds * sampleRate / kBlock);
		// phase is a member, so a second call continues the sine from where the first one stopped.
		for (int block = 0; block < blocks; ++block, phase += kBlock)
		{
			for (int32 i = 0; i < kBlock; ++i)
			{
				const double value = amplitude * std::sin (kTwoPi * frequency * double (phase + i) / sampleRate);
				buffers.setInput (0, i, value);
				buffers.setInput (1, i, value);
			}
			processor->process (buffers.data (kBlock));
			// The feed is read every eighth block, 4096 frames, as a display would read between
			// blocks, and once more after the last block.
			if (block % 8 == 0)
				feed->update ();
		}
		feed->update ();
	}

	// The search starts at bin 1, so the DC bin is never chosen, and on a tie the lower bin is
	// kept.
	size_t loudestBin (SpectrumChannel channel) const
	{
		const SpectrumAnalyzer& analyzer = feed->analyzer ();
		size_t loudest = 1;
		for (size_t bin = 1; bin < analyzer.binCount (); ++bin)
			if (analyzer.binLevel (channel, bin) > analyzer.binLevel (channel, loudest))
				loudest = bin;
		return loudest;
	}

	static constexpr int32 kBlock = 512;
	// The controller is declared before the peer, which holds a reference to it, so the peer is
	// destroyed first.
	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<PlugProcessor> processor = owned (new PlugProcessor);
	IPtr<PlugController> controller = owned (new PlugController);
	IPtr<kvtest::ForwardingPeer> peer = owned (new kvtest::ForwardingPeer (*controller));
	// The feed is shared, so a test can keep reading it after the controller has gone.
	std::shared_ptr<AnalyzerFeed> feed;
	bool viewing = false;
	double sampleRate = 0.0;
	int64_t phase = 0;
};

TEST_F (AnalyzerPath, SineThroughTheProcessorPeaksInItsBinAtItsLevel)
{
	ASSERT_TRUE (feed->isAvailable ());
	for (int32 sampleSize : {Vst::kSample32, Vst::kSample64})
	{
		start (48000.0, sampleSize);
		// A boost around the tone, so that the output reads differently from the input.
		processor->params.bands[1].gain = 0.75;
		processor->updateCoefficients (true);
		// Sets the expected output gain from the engine's response at 1 kHz scaled by levelTarget.
		// The 1 dB minimum keeps the two expected levels further apart than the tolerance.
		const double gainDb = 20.0 * std::log10 (channelMagnitudeResponse (processor->engine, 0, 1000.0, 48000.0) *
		                                         processor->engine.levelTarget);
		ASSERT_GT (gainDb, 1.0);
		view ();
		ProcessBuffers buffers (sampleSize, kBlock);
		playSine (buffers, 1000.0, -12.0, 0.5);
		// At 48 kHz the FFT has 4096 points, so a bin is 48000 / 4096 = 11.71875 Hz wide and 1 kHz
		// falls near bin 85.3.
		const double expectedBin = 1000.0 / feed->analyzer ().binWidth ();
		const size_t inputBin = loudestBin (SpectrumChannel::input);
		const size_t outputBin = loudestBin (SpectrumChannel::output);
		EXPECT_NEAR (double (inputBin), expectedBin, 1.0);
		EXPECT_NEAR (double (outputBin), expectedBin, 1.0);
		EXPECT_NEAR (feed->analyzer ().binLevel (SpectrumChannel::input, inputBin), -12.0, 1.0);
		EXPECT_NEAR (feed->analyzer ().binLevel (SpectrumChannel::output, outputBin), -12.0 + gainDb, 1.0);
		// The viewer is removed and processing stopped here, so the next sample size starts from a
		// fresh setup and TearDown does not remove the viewer twice.
		feed->removeViewer ();
		viewing = false;
		processor->setActive (false);
	}
}

TEST_F (AnalyzerPath, SilenceReadsTheFloorFlaggedOrNot)
{
	start (48000.0);
	view ();
	ProcessBuffers buffers (Vst::kSample32, kBlock);
	for (uint64 flags : {uint64 (0), uint64 (3)})
	{
		// Forty zero blocks are 20480 frames, five FFT lengths at 48 kHz.
		for (int block = 0; block < 40; ++block)
			processor->process (buffers.data (kBlock, nullptr, flags));
		EXPECT_TRUE (feed->update ());
		for (size_t bin = 0; bin < feed->analyzer ().binCount (); ++bin)
			ASSERT_EQ (feed->analyzer ().binLevel (SpectrumChannel::output, bin), SpectrumAnalyzer::kFloorDb);
	}
}

TEST_F (AnalyzerPath, BypassShowsTheInputOnBothSides)
{
	start (48000.0);
	processor->params.bypass = true;
	view ();
	ProcessBuffers buffers (Vst::kSample32, kBlock, 2, true);
	playSine (buffers, 2000.0, -20.0, 0.3);
	// With bypass on, the output's peak must sit in the input's bin at the level that was played.
	const size_t bin = loudestBin (SpectrumChannel::output);
	EXPECT_EQ (bin, loudestBin (SpectrumChannel::input));
	EXPECT_NEAR (feed->analyzer ().binLevel (SpectrumChannel::output, bin), -20.0, 1.0);
}

TEST_F (AnalyzerPath, RateChangeResizesWithoutAStalePeak)
{
	start (48000.0);
	view ();
	{
		ProcessBuffers buffers (Vst::kSample32, kBlock);
		playSine (buffers, 1000.0, -12.0, 0.3);
	}
	EXPECT_EQ (feed->analyzer ().fftSize (), 4096u);
	// The processor is deactivated before start sets up 96 kHz, which doubles the FFT to 8192
	// points.
	processor->setActive (false);
	start (96000.0);
	ProcessBuffers buffers (Vst::kSample32, kBlock);
	// Silence at the new rate: nothing of the old rate's tone may show.
	playSine (buffers, 3000.0, -200.0, 0.1);
	const SpectrumAnalyzer& analyzer = feed->analyzer ();
	EXPECT_EQ (analyzer.fftSize (), 8192u);
	EXPECT_EQ (analyzer.sampleRate (), 96000.0);
	for (size_t bin = 0; bin < analyzer.binCount (); ++bin)
		ASSERT_EQ (analyzer.binLevel (SpectrumChannel::input, bin), SpectrumAnalyzer::kFloorDb) << "left from 48 kHz";
	playSine (buffers, 3000.0, -12.0, 0.2);
	// At 96 kHz a bin is 96000 / 8192 = 11.71875 Hz wide, so 3 kHz falls near bin 256.
	EXPECT_NEAR (double (loudestBin (SpectrumChannel::output)), 3000.0 / analyzer.binWidth (), 1.0);
}

TEST_F (AnalyzerPath, NothingIsCopiedWhileNoDisplayIsOpen)
{
	start (48000.0);
	ProcessBuffers buffers (Vst::kSample32, kBlock);
	playSine (buffers, 1000.0, -12.0, 0.3);
	view ();
	// Blocks played before any viewer existed must leave nothing for the first update.
	EXPECT_FALSE (feed->update ()) << "frames from before the display opened";
	EXPECT_EQ (feed->analyzer ().frames (), 0u);
}

TEST_F (AnalyzerPath, ControllerTakesOnlyARingOfItsOwnProcess)
{
	auto fresh = owned (new PlugController);
	fresh->initialize (host.get ());
	// This controller has no processor connected, so nothing has offered it a ring.
	EXPECT_FALSE (fresh->getAnalyzerFeed ()->isAvailable ()) << "no processor connected";

	auto ring = std::make_shared<AnalysisRing> ();
	const uint64_t token = RingRegistry::publish (ring);
	auto announcement = [] (int64 token, int64 process) {
		auto message = owned (new Vst::HostMessage);
		message->setMessageID (kAnalyzerMessage);
		message->getAttributes ()->setInt (kAnalyzerTokenAttribute, token);
		message->getAttributes ()->setInt (kAnalyzerProcessAttribute, process);
		return message;
	};
	// self + 1 stands for a process other than this one.
	const auto self = static_cast<int64> (RingRegistry::processId ());
	// Each of these announcements is rejected and leaves the feed unavailable: a foreign process,
	// a token that was never published, a zero token, and a message without attributes.
	EXPECT_EQ (fresh->notify (announcement (int64 (token), self + 1)), kResultFalse) << "another process";
	EXPECT_EQ (fresh->notify (announcement (int64 (token + 1), self)), kResultFalse) << "unknown token";
	EXPECT_EQ (fresh->notify (announcement (0, self)), kResultFalse);
	auto noAttributes = owned (new Vst::HostMessage);
	noAttributes->setMessageID (kAnalyzerMessage);
	EXPECT_EQ (fresh->notify (noAttributes), kResultFalse);
	EXPECT_FALSE (fresh->getAnalyzerFeed ()->isAvailable ());

	EXPECT_EQ (fresh->notify (announcement (int64 (token), self)), kResultOk);
	EXPECT_TRUE (fresh->getAnalyzerFeed ()->isAvailable ());
	// Once the token is withdrawn, the same announcement that was accepted before is refused.
	RingRegistry::withdraw (token);
	EXPECT_EQ (fresh->notify (announcement (int64 (token), self)), kResultFalse) << "withdrawn";
	fresh->terminate ();
}

TEST_F (AnalyzerPath, ProcessorTerminatedWhileADisplayReads)
{
	start (48000.0);
	view ();
	ProcessBuffers buffers (Vst::kSample32, kBlock);
	playSine (buffers, 1000.0, -12.0, 0.1);
	processor->setActive (false);
	processor->disconnect (peer);
	processor->terminate ();
	// Clearing the pointer makes TearDown skip the processor. The feed stays available but gets no
	// new frames, while the levels it already holds stay near -12 dBFS.
	processor = nullptr;
	EXPECT_TRUE (feed->isAvailable ());
	EXPECT_FALSE (feed->update ());
	EXPECT_GT (feed->analyzer ().binLevel (SpectrumChannel::output, loudestBin (SpectrumChannel::output)), -20.0);
}

TEST_F (AnalyzerPath, DisplaysOpenAndCloseWhileTheAudioThreadRuns)
{
	start (48000.0);
	std::atomic<bool> stop {false};
	// The audio thread calls process without pause while the main thread adds and removes the
	// viewer 200 times. The test passes if both threads finish, which the sanitizer runs check.
	std::thread audio ([&] {
		ProcessBuffers buffers (Vst::kSample32, kBlock);
		for (int32 i = 0; i < kBlock; ++i)
			buffers.setInput (0, i, 0.5 * std::sin (0.1 * i));
		while (!stop.load ())
			processor->process (buffers.data (kBlock));
	});
	for (int round = 0; round < 200; ++round)
	{
		feed->addViewer ();
		feed->update ();
		feed->removeViewer ();
	}
	stop.store (true);
	audio.join ();
}

TEST_F (AnalyzerPath, ControllerReleasedFirst)
{
	start (48000.0);
	view ();
	processor->disconnect (peer);
	controller->terminate ();
	peer = nullptr;
	controller = nullptr;
	ProcessBuffers buffers (Vst::kSample32, kBlock);
	playSine (buffers, 1000.0, -12.0, 0.2);
	EXPECT_NEAR (double (loudestBin (SpectrumChannel::input)), 1000.0 / feed->analyzer ().binWidth (), 1.0);
	feed->removeViewer ();
	viewing = false;
	// The viewer and the feed are released before the processor processes one more block, so the
	// ring must outlive both of them.
	feed = nullptr;
	processor->process (buffers.data (kBlock));
}

} // namespace
} // namespace kv
