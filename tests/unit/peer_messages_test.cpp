// The processor tells its controller the sample rate it designs at, through their connection,
// from set-up calls only; the controller keeps 48000 Hz until a valid rate arrives.
#include "controller/plugcontroller.h"
#include "params/peermessages.h"

#include "processortestkit.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace kv {
namespace {

/** The controller's side of the connection as the processor sees it: forwards every message
    to the controller and remembers the rates the rate messages carried. */
class RecordingPeer : public Vst::IConnectionPoint
{
public:
	// FUNKNOWN_CTOR initialises the reference count used by the FUnknown methods declared and
	// implemented below.
	explicit RecordingPeer (PlugController& controller) : controller (controller) { FUNKNOWN_CTOR }
	virtual ~RecordingPeer () = default;

	tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultOk; }
	tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultOk; }
	// A rate is recorded only when the ID matches and the float attribute reads back; every
	// message, rate or not, still goes to the controller and its result is returned, so the
	// controller changes state as over a real connection.
	tresult PLUGIN_API notify (Vst::IMessage* message) override
	{
		double rate = 0.0;
		if (std::strcmp (message->getMessageID (), kSampleRateMessage) == 0 &&
		    message->getAttributes ()->getFloat (kSampleRateAttribute, rate) == kResultOk)
			rates.push_back (rate);
		return controller.notify (message);
	}

	std::vector<double> rates;

	DECLARE_FUNKNOWN_METHODS

private:
	PlugController& controller;
};
IMPLEMENT_FUNKNOWN_METHODS (RecordingPeer, Vst::IConnectionPoint, Vst::IConnectionPoint::iid)

class PeerMessages : public ::testing::Test
{
protected:
	void SetUp () override
	{
		// Both parts share one host; each test links only processor to peer, so the peer sees just
		// what the processor sends.
		processor->initialize (host.get ());
		controller->initialize (host.get ());
	}
	void TearDown () override
	{
		processor->disconnect (peer);
		processor->terminate ();
		controller->terminate ();
	}

	void setUp (double rate)
	{
		// Realtime 32-bit processing in blocks of at most 512 samples at the given rate.
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, rate};
		processor->setupProcessing (setup);
	}

	IPtr<Vst::HostMessage> rateMessage (double rate)
	{
		auto message = owned (new Vst::HostMessage);
		message->setMessageID (kSampleRateMessage);
		message->getAttributes ()->setFloat (kSampleRateAttribute, rate);
		return message;
	}

	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<PlugProcessor> processor = owned (new PlugProcessor);
	IPtr<PlugController> controller = owned (new PlugController);
	// The peer keeps a reference to *controller, so it is declared after controller: members are
	// built in declaration order and destroyed in reverse, and the peer goes first.
	IPtr<RecordingPeer> peer = owned (new RecordingPeer (*controller));
};

TEST_F (PeerMessages, ControllerDrawsAt48kUntilARateArrives)
{
	EXPECT_EQ (controller->getProcessorSampleRate (), 48000.0);
	processor->connect (peer);
	// Connecting before any setup sends nothing, since no rate has been set up yet.
	EXPECT_TRUE (peer->rates.empty ()) << "the start value is no host's rate";
	EXPECT_EQ (controller->getProcessorSampleRate (), 48000.0);
}

TEST_F (PeerMessages, SetupsAnnounceEachNewRateOnce)
{
	processor->connect (peer);
	setUp (96000.0);
	// The repeated 96000 and the activation round trip add nothing: only 96000 and 44100 arrive,
	// one message each.
	setUp (96000.0);
	processor->setActive (true);
	processor->setActive (false);
	setUp (44100.0);
	EXPECT_EQ (peer->rates, (std::vector<double> {96000.0, 44100.0}));
	EXPECT_EQ (controller->getProcessorSampleRate (), 44100.0);
}

TEST_F (PeerMessages, RateSetUpBeforeTheConnectionArrivesOnConnect)
{
	// A rate set up while unconnected is held and sent when the connection is made.
	setUp (88200.0);
	processor->connect (peer);
	EXPECT_EQ (peer->rates, (std::vector<double> {88200.0}));
	EXPECT_EQ (controller->getProcessorSampleRate (), 88200.0);
}

TEST_F (PeerMessages, SetupWhileActiveArrivesWithTheNextActivation)
{
	processor->connect (peer);
	setUp (48000.0);
	processor->setActive (true);
	// A setup made while active is not announced at once; it goes out with the next setActive
	// (true).
	setUp (96000.0);
	EXPECT_EQ (controller->getProcessorSampleRate (), 48000.0) << "still playing at 48 kHz";
	processor->setActive (false);
	processor->setActive (true);
	EXPECT_EQ (controller->getProcessorSampleRate (), 96000.0);
}

TEST_F (PeerMessages, ProcessSendsNothing)
{
	processor->connect (peer);
	setUp (48000.0);
	processor->setActive (true);
	// Counted after activation so that only messages sent during process would raise it.
	const auto sent = peer->rates.size ();
	kvhost::ProcessBuffers buffers (Vst::kSample32, 512);
	for (int block = 0; block < 8; ++block)
		processor->process (buffers.data (512));
	EXPECT_EQ (peer->rates.size (), sent);
}

TEST_F (PeerMessages, ControllerRefusesRatesTheProcessorWouldRefuse)
{
	// Zero, negative, NaN and infinite rates are all refused with kResultFalse and leave the 48000
	// Hz default in place.
	for (double bad : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN (),
	                   std::numeric_limits<double>::infinity ()})
	{
		EXPECT_EQ (controller->notify (rateMessage (bad)), kResultFalse) << bad;
		EXPECT_EQ (controller->getProcessorSampleRate (), 48000.0) << bad;
	}
	auto noAttribute = owned (new Vst::HostMessage);
	noAttribute->setMessageID (kSampleRateMessage);
	EXPECT_EQ (controller->notify (noAttribute), kResultFalse);
	// A null message only has to not succeed; its exact result is left open.
	EXPECT_NE (controller->notify (nullptr), kResultOk);
	EXPECT_EQ (controller->notify (rateMessage (192000.0)), kResultOk);
	EXPECT_EQ (controller->getProcessorSampleRate (), 192000.0);
}

} // namespace
} // namespace kv
