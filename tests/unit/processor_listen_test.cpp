// Listening to a band: what is heard, the fades both ways, every way listening ends, the
// messages the processor refuses, and the controller's requests over the connection.
#include "processortestkit.h"

#include "controller/plugcontroller.h"
#include "engine/bandlistener.h"
#include "engine/parameterranges.h"
#include "forwardingpeer.h"
#include "params/peermessages.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Steinberg;
using kvhost::ProcessBuffers;
using kvtest::activeProcessor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
// Band index 2; the cases below use 0 for the LF band and 5 for the HF band.
constexpr int kMF2 = 2;

// A listen request for one band, the same shape the controller sends; a band of kv::kNoListenBand
// ends listening.
IPtr<Vst::HostMessage> listenMessage (int64 band)
{
	auto message = owned (new Vst::HostMessage);
	message->setMessageID (kv::kListenMessage);
	message->getAttributes ()->setInt (kv::kListenBandAttribute, band);
	return message;
}

// Inverse of the band's exponential frequency mapping: hz equal to range.min gives 0, and hz equal
// to range.min × e^lnSpan gives 1.
double normalizedFrequency (int band, double hz)
{
	const kv::ExponentialRange& range = kv::bandFrequencyRange (band);
	return std::log (hz / range.min) / range.lnSpan;
}

/** Sets a band's frequency and Q (Q only on MF1 to MF4) and a gain of +12 dB, so that the
    equaliser's boost would show in what is heard if it leaked in. */
void setBand (kv::PlugProcessor& processor, int band, double hz, double q)
{
	processor.params.bands[band].gain = 0.875;
	processor.params.bands[band].frequency = normalizedFrequency (band, hz);
	// The same inverse mapping for Q over kv::kQRange.
	processor.params.bands[band].q = std::log (q / kv::kQRange.min) / kv::kQRange.lnSpan;
	// Applies the edited parameters to the engine's coefficients before the next block.
	processor.updateCoefficients (false);
}

void setLevelDb (kv::PlugProcessor& processor, double db)
{
	// Converts dB to the normalised parameter; the true argument here, unlike setBand's false,
	// goes with a level change.
	processor.params.level = kv::kLevelRangeDb.normalized (db);
	processor.updateCoefficients (true);
}

/** A processor playing a stereo sine block by block, keeping its left output. */
struct TonePlayer
{
	// Both channels share the block size kBlock at 48 kHz; inPlace makes the buffers share input
	// and output.
	explicit TonePlayer (int32 sampleSize = Vst::kSample64, bool inPlace = false)
	: processor (activeProcessor (kRate, kBlock, sampleSize)), buffers (sampleSize, kBlock, 2, inPlace)
	{
	}

	/** Plays blocks of a sine of amplitude 0.5; changes go with the first block. */
	void play (int blocks, double hz, Vst::IParameterChanges* changes = nullptr)
	{
		for (int b = 0; b < blocks; ++b)
		{
			for (int32 i = 0; i < kBlock; ++i)
			{
				// played + i keeps the sine's phase continuous from block to block.
				const double value = 0.5 * std::sin (2.0 * kPi * hz * double (played + i) / kRate);
				buffers.setInput (0, i, value);
				buffers.setInput (1, i, value);
			}
			// Parameter changes are passed with block 0 only; every later block gets none.
			processor->process (buffers.data (kBlock, b == 0 ? changes : nullptr));
			for (int32 i = 0; i < kBlock; ++i)
				left.push_back (buffers.output (0, i));
			played += kBlock;
		}
	}

	/** The sine's amplitude in the last count output samples (whole periods of hz). */
	double amplitudeOfLast (int32 count, double hz) const
	{
		double sine = 0.0;
		double cosine = 0.0;
		// Correlates the output with a sine and a cosine at hz; over whole periods each sum is
		// about amplitude × count / 2, hence 2 × hypot / count. count must not exceed the samples
		// played.
		for (size_t t = left.size () - size_t (count); t < left.size (); ++t)
		{
			sine += left[t] * std::sin (2.0 * kPi * hz * double (t) / kRate);
			cosine += left[t] * std::cos (2.0 * kPi * hz * double (t) / kRate);
		}
		return 2.0 * std::hypot (sine, cosine) / count;
	}

	IPtr<kv::PlugProcessor> processor;
	ProcessBuffers buffers;
	std::vector<double> left;
	int64 played = 0;
};

// The analogue prototypes the listen filters are the bilinear transforms of, at the prewarped
// frequency: independent of the design code.
double prewarped (double hz, double centreHz)
{
	// Ratio of the prewarped tangents: 1 at hz equal to the centre, so the prototypes below take
	// their corner or centre at w = 1.
	return std::tan (kPi * hz / kRate) / std::tan (kPi * centreHz / kRate);
}
double bandPassGain (double hz, double centreHz, double q)
{
	const double w = prewarped (hz, centreHz);
	// Second-order band-pass magnitude: at w = 1 it is 1; for Q = 4 an octave away it falls
	// steeply.
	return (w / q) / std::hypot (1.0 - w * w, w / q);
}
double lowPassGain (double hz, double cornerHz)
{
	const double w = prewarped (hz, cornerHz);
	// Second-order Butterworth low-pass magnitude: 1/√2 (−3 dB) at the corner.
	return 1.0 / std::sqrt (1.0 + std::pow (w, 4.0));
}
double highPassGain (double hz, double cornerHz)
{
	const double w = prewarped (hz, cornerHz);
	// Matching high-pass: w² / √(1 + w⁴), also 1/√2 at the corner.
	return w * w / std::sqrt (1.0 + std::pow (w, 4.0));
}

struct HeardCase
{
	const char* name;
	int band;
	double bandHz;
	double q;
	double levelDb;
	double toneHz;
	double expectedGain;
};

class HeardSound : public testing::TestWithParam<HeardCase>
{
};

TEST_P (HeardSound, IsTheInputThroughTheBandsFilterAtTheOutputLevel)
{
	const HeardCase& c = GetParam ();
	TonePlayer player;
	setBand (*player.processor, c.band, c.bandHz, c.q);
	setLevelDb (*player.processor, c.levelDb);
	player.processor->notify (listenMessage (c.band));
	// 0.4 s to settle, then 0.2 s measured: whole periods of every tone in the table.
	player.play (113, c.toneHz);
	const double measuredDb = 20.0 * std::log10 (player.amplitudeOfLast (9600, c.toneHz) / 0.5);
	const double expectedDb = 20.0 * std::log10 (c.expectedGain) + c.levelDb;
	// The measured level must match the analogue prototype's gain plus the output level within 0.1
	// dB.
	EXPECT_NEAR (measuredDb, expectedDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P (
    Listening, HeardSound,
    testing::Values (
        HeardCase {"MF2CentrePassesAtUnity", 2, 1000.0, 4.0, 0.0, 1000.0, 1.0},
        HeardCase {"MF2OctaveBelow", 2, 1000.0, 4.0, 0.0, 500.0, bandPassGain (500.0, 1000.0, 4.0)},
        HeardCase {"MF2OctaveAbove", 2, 1000.0, 4.0, 0.0, 2000.0, bandPassGain (2000.0, 1000.0, 4.0)},
        HeardCase {"MF2TwoOctavesBelow", 2, 1000.0, 4.0, 0.0, 250.0, bandPassGain (250.0, 1000.0, 4.0)},
        HeardCase {"MF2TwoOctavesAbove", 2, 1000.0, 4.0, 0.0, 4000.0, bandPassGain (4000.0, 1000.0, 4.0)},
        HeardCase {"MF4WideOctaveAbove", 4, 2000.0, 1.0, 0.0, 4000.0, bandPassGain (4000.0, 2000.0, 1.0)},
        HeardCase {"MF2AtTheOutputLevel", 2, 1000.0, 4.0, -6.0, 1000.0, 1.0},
        HeardCase {"LFPassesBelowItsCorner", 0, 500.0, 1.0, 0.0, 125.0, lowPassGain (125.0, 500.0)},
        HeardCase {"LFTwoOctavesAbove", 0, 500.0, 1.0, 0.0, 2000.0, lowPassGain (2000.0, 500.0)},
        HeardCase {"HFPassesAboveItsCorner", 5, 2000.0, 1.0, 0.0, 8000.0, highPassGain (8000.0, 2000.0)},
        HeardCase {"HFTwoOctavesBelow", 5, 2000.0, 1.0, 0.0, 500.0, highPassGain (500.0, 2000.0)}),
    [] (const testing::TestParamInfo<HeardCase>& info) { return std::string (info.param.name); });

TEST (Listening, MovingTheBandMovesItsFilter)
{
	TonePlayer player;
	setBand (*player.processor, kMF2, 1000.0, 4.0);
	player.processor->notify (listenMessage (kMF2));
	player.play (20, 2000.0);
	kvhost::ParameterChanges changes;
	// Moves MF2's centre to the tone's own 2 kHz while listening; the tone must then pass at
	// unity.
	changes.add (kv::ParamIds::frequency (kMF2), normalizedFrequency (kMF2, 2000.0));
	player.play (100, 2000.0, &changes);
	EXPECT_NEAR (20.0 * std::log10 (player.amplitudeOfLast (9600, 2000.0) / 0.5), 0.0, 0.1);
}

TEST (Listening, BypassWinsAndPlaysTheInput)
{
	TonePlayer player;
	setBand (*player.processor, kMF2, 1000.0, 4.0);
	player.processor->params.bypass = true;
	player.processor->notify (listenMessage (kMF2));
	player.play (10, 100.0);
	// With bypass on, the last block's output equals its input sample for sample, listening or
	// not.
	for (int32 i = 0; i < kBlock; ++i)
		ASSERT_EQ (player.buffers.output (0, i), player.buffers.input (0, i));
}

/** Two processors with the same bands hearing the same noise: one of them is listened to for a
    while. */
class ListenedAndNot : public testing::TestWithParam<std::tuple<int32, bool>>
{
protected:
	void SetUp () override
	{
		// Both processors get identical bands, so any difference in output comes from listening
		// alone.
		for (kv::PlugProcessor* processor : {listened.get (), untouched.get ()})
		{
			setBand (*processor, kMF2, 1000.0, 4.0);
			setBand (*processor, 0, 200.0, 1.0);
			setBand (*processor, 4, 6000.0, 2.0);
		}
	}

	/** Runs both on the same noise; true when the block's outputs are the same bytes. */
	bool runBlock ()
	{
		for (int32 i = 0; i < kBlock; ++i)
			for (int32 c = 0; c < 2; ++c)
			{
				// The same noise sample goes into both processors, channel by channel.
				const double value = noise (random);
				listenedBuffers.setInput (c, i, value);
				untouchedBuffers.setInput (c, i, value);
			}
		listened->process (listenedBuffers.data (kBlock));
		untouched->process (untouchedBuffers.data (kBlock));
		// 8 bytes a sample for 64-bit output, 4 for 32-bit: 2048 or 1024 bytes a channel.
		const size_t bytes = kBlock * (sampleSize == Vst::kSample64 ? 8u : 4u);
		return std::memcmp (listenedBuffers.outputChannel (0), untouchedBuffers.outputChannel (0), bytes) == 0 &&
		       std::memcmp (listenedBuffers.outputChannel (1), untouchedBuffers.outputChannel (1), bytes) == 0;
	}

	int32 sampleSize = std::get<0> (GetParam ());
	bool inPlace = std::get<1> (GetParam ());
	IPtr<kv::PlugProcessor> listened = activeProcessor (kRate, kBlock, sampleSize);
	IPtr<kv::PlugProcessor> untouched = activeProcessor (kRate, kBlock, sampleSize);
	ProcessBuffers listenedBuffers {sampleSize, kBlock, 2, inPlace};
	ProcessBuffers untouchedBuffers {sampleSize, kBlock, 2, inPlace};
	std::mt19937 random {7};
	std::uniform_real_distribution<double> noise {-0.5, 0.5};
};

TEST_P (ListenedAndNot, AfterTheFadeBackTheOutputIsTheEqualisersBitForBit)
{
	for (int block = 0; block < 10; ++block)
		ASSERT_TRUE (runBlock ());
	listened->notify (listenMessage (kMF2));
	// The band's filter settles unheard for 480 samples, then the fade in begins.
	ASSERT_TRUE (runBlock ());
	for (int block = 0; block < 20; ++block)
		ASSERT_FALSE (runBlock ()) << "listening must change the output";
	listened->notify (listenMessage (kv::kNoListenBand));
	// The fade back covers 480 samples: the second block still ends it.
	runBlock ();
	// The second block after release still falls inside the fade, so its result is not checked.
	runBlock ();
	for (int block = 0; block < 40; ++block)
		ASSERT_TRUE (runBlock ()) << "block " << block << " after the fade";
}

INSTANTIATE_TEST_SUITE_P (Listening, ListenedAndNot,
                          testing::Combine (testing::Values (Vst::kSample32, Vst::kSample64),
                                            testing::Bool ()));

/** The largest step between neighbouring samples from sample first on. */
double largestStep (const std::vector<double>& samples, size_t first)
{
	double step = 0.0;
	// Starts at index 1 or more, so samples[t - 1] always exists.
	for (size_t t = std::max (first, size_t (1)); t < samples.size (); ++t)
		step = std::max (step, std::fabs (samples[t] - samples[t - 1]));
	return step;
}

TEST (Listening, SwitchingInAndOutStepsNoMoreThanTheToneItself)
{
	// A 100 Hz tone: the band-pass of MF2 and the high-pass of HF take it away, so each switch
	// is the tone fading out and back in.
	for (const int band : {kMF2, 5})
	{
		TonePlayer player;
		setBand (*player.processor, band, 1000.0, 4.0);
		player.play (20, 100.0);
		// The tone as the equaliser plays it, over more than a period.
		const double toneStep = largestStep (player.left, player.left.size () - 2 * kBlock);
		player.processor->notify (listenMessage (band));
		const size_t switchIn = player.left.size ();
		player.play (10, 100.0);
		player.processor->notify (listenMessage (kv::kNoListenBand));
		const size_t switchOut = player.left.size ();
		player.play (10, 100.0);
		// The sample just before the switch back is near silence, which shows the band removed the
		// tone.
		EXPECT_LT (std::fabs (player.left[switchOut - 1]), 0.05) << "band " << band << " is heard";
		for (const size_t switched : {switchIn, switchOut})
		{
			// One sample before the switch through four blocks after it, so the first step
			// measured crosses the switch itself.
			const std::vector<double> fade (player.left.begin () + long (switched) - 1,
			                                player.left.begin () + long (switched) + 4 * kBlock);
			// The slack covers only the rounding of the tone's own samples in another period.
			EXPECT_LE (largestStep (fade, 1), toneStep + 1e-12) << "band " << band << " at " << switched;
		}
	}
}

/** The ways listening ends, each done to both processors of a pair (only one of them listens). */
struct Ending
{
	const char* name;
	// listening tells the ending which processor of the pair was listening; only Release uses it.
	std::function<void (kv::PlugProcessor&, bool listening)> end;
};

void loadOwnState (kv::PlugProcessor& processor, bool)
{
	// Reloading the processor's own state: the parameters stay the same, yet listening must end.
	processor.setState (kvtest::streamOf (kvtest::stateBytes (processor)));
}

void deactivateAndReactivate (kv::PlugProcessor& processor, bool)
{
	processor.setActive (false);
	processor.setActive (true);
}

class ListeningEnds : public testing::TestWithParam<Ending>
{
};

TEST_P (ListeningEnds, WithinOneBlockAndTheFade)
{
	auto host = std::make_unique<Vst::HostApplication> ();
	auto controller = owned (new kv::PlugController);
	controller->initialize (host.get ());
	// The peer forwards what the processors send to the controller, so both processors have a
	// connection to drop.
	auto peer = owned (new kvtest::ForwardingPeer (*controller));
	TonePlayer listened;
	TonePlayer untouched;
	for (TonePlayer* player : {&listened, &untouched})
	{
		setBand (*player->processor, kMF2, 1000.0, 4.0);
		player->processor->connect (peer);
	}
	listened.processor->notify (listenMessage (kMF2));
	listened.play (20, 100.0);
	untouched.play (20, 100.0);
	const size_t endedAt = listened.left.size ();
	GetParam ().end (*listened.processor, true);
	GetParam ().end (*untouched.processor, false);
	listened.play (10, 100.0);
	untouched.play (10, 100.0);
	// The ending acts within one block, then the fade of kv::listenFadeSamples runs; from there on
	// the two outputs must match exactly.
	const size_t sameFrom = endedAt + kBlock + size_t (kv::listenFadeSamples (kRate));
	// Just before the ending the outputs differ, or the later match would prove nothing.
	EXPECT_NE (listened.left[endedAt - 1], untouched.left[endedAt - 1]) << "it was listening";
	for (size_t t = sameFrom; t < listened.left.size (); ++t)
		ASSERT_EQ (listened.left[t], untouched.left[t]) << "sample " << t - endedAt << " after the end";
	for (TonePlayer* player : {&listened, &untouched})
		player->processor->disconnect (peer);
	controller->terminate ();
}

INSTANTIATE_TEST_SUITE_P (
    Listening, ListeningEnds,
    testing::Values (
        Ending {"Release",
                [] (kv::PlugProcessor& p, bool listening) {
	                if (listening)
		                p.notify (listenMessage (kv::kNoListenBand));
                }},
        Ending {"StateLoad", loadOwnState}, Ending {"Deactivation", deactivateAndReactivate},
        Ending {"Disconnection",
                [] (kv::PlugProcessor& p, bool) {
	                // Dropping the processor's own connection ends listening, as a host does when
	                // it disconnects.
	                p.disconnect (p.getPeer ());
                }}),
    [] (const testing::TestParamInfo<Ending>& info) { return std::string (info.param.name); });

TEST (Listening, BadMessagesChangeNothing)
{
	std::vector<IPtr<Vst::HostMessage>> bad;
	// One past the last band, a negative band, and 2^40 with both signs, beyond the range of a
	// 32-bit int.
	for (const int64 band : {int64 (kv::kNumBands), int64 (-2), int64 (1) << 40, -(int64 (1) << 40)})
		bad.push_back (listenMessage (band));
	auto noAttribute = owned (new Vst::HostMessage);
	noAttribute->setMessageID (kv::kListenMessage);
	bad.push_back (noAttribute);
	auto floatBand = owned (new Vst::HostMessage);
	floatBand->setMessageID (kv::kListenMessage);
	// The right name holding a float instead of an int.
	floatBand->getAttributes ()->setFloat (kv::kListenBandAttribute, 2.0);
	bad.push_back (floatBand);
	auto otherName = owned (new Vst::HostMessage);
	otherName->setMessageID (kv::kListenMessage);
	// A valid int under a different attribute name.
	otherName->getAttributes ()->setInt ("bands", 1);
	bad.push_back (otherName);

	// One pair listens to MF2, one pair to nobody; in each pair one processor also gets every
	// bad message.
	for (const int64 heard : {int64 (kMF2), int64 (kv::kNoListenBand)})
	{
		TonePlayer plain;
		TonePlayer pestered;
		for (TonePlayer* player : {&plain, &pestered})
		{
			setBand (*player->processor, kMF2, 1000.0, 4.0);
			player->processor->notify (listenMessage (heard));
		}
		for (auto& message : bad)
			EXPECT_EQ (pestered.processor->notify (message), kResultFalse);
		// A null message must not report success.
		EXPECT_NE (pestered.processor->notify (nullptr), kResultOk);
		plain.play (20, 300.0);
		pestered.play (20, 300.0);
		// The pestered processor's output equals the plain one's exactly, in the listening case
		// and the non-listening case alike.
		EXPECT_EQ (plain.left, pestered.left) << "listening to " << heard;
	}
}

TEST (Listening, AMessageBeforeInitializeIsIgnored)
{
	auto processor = owned (new kv::PlugProcessor);
	// The processor is not yet initialised, so the request is refused and must not take effect
	// later.
	EXPECT_EQ (processor->notify (listenMessage (kMF2)), kResultFalse);
	processor->initialize (nullptr);
	Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample64, kBlock, kRate};
	processor->setupProcessing (setup);
	processor->setActive (true);
	ProcessBuffers buffers (Vst::kSample64, kBlock);
	for (int32 i = 0; i < kBlock; ++i)
		buffers.setInput (0, i, i % 2 ? 0.25 : -0.25);
	for (int block = 0; block < 4; ++block)
		processor->process (buffers.data (kBlock));
	EXPECT_EQ (buffers.output (0, kBlock - 1), 0.25) << "the defaults pass the input";
	processor->setActive (false);
	processor->terminate ();
}

/** A processor and a controller connected both ways, as a host connects them. */
struct ConnectedPair
{
	// The peers in the members below forward the processor's messages to the controller and the
	// controller's to the processor.
	ConnectedPair ()
	{
		controller->initialize (host.get ());
		setBand (*player.processor, kMF2, 1000.0, 4.0);
		player.processor->connect (toController);
		controller->connect (toProcessor);
	}
	~ConnectedPair ()
	{
		// Disconnects in reverse order of connecting, then terminates the controller; the members
		// are then destroyed in reverse order of declaration.
		controller->disconnect (toProcessor);
		player.processor->disconnect (toController);
		controller->terminate ();
	}

	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<kv::PlugController> controller = owned (new kv::PlugController);
	TonePlayer player;
	// Declared after player and controller, so both exist when the peers are built from them.
	IPtr<kvtest::ForwardingPeer> toController = owned (new kvtest::ForwardingPeer (*controller));
	IPtr<kvtest::ForwardingPeer> toProcessor = owned (new kvtest::ForwardingPeer (*player.processor));
};

struct ControllerEnding
{
	const char* name;
	std::function<void (ConnectedPair&)> end;
};

class ControllerEndsListening : public testing::TestWithParam<ControllerEnding>
{
};

TEST_P (ControllerEndsListening, AndTheProcessorPlaysTheEqualiserAgain)
{
	// A 100 Hz tone, which MF2's band-pass at 1 kHz all but removes.
	ConnectedPair pair;
	EXPECT_TRUE (pair.controller->canListen ());
	EXPECT_TRUE (pair.controller->listenTo (kMF2));
	EXPECT_EQ (pair.controller->getListenedBand (), kMF2);
	pair.player.play (10, 100.0);
	// 480 samples are one period of 100 Hz at 48 kHz; MF2 at 1 kHz leaves less than 0.05 of the
	// 0.5 amplitude.
	EXPECT_LT (pair.player.amplitudeOfLast (480, 100.0), 0.05);
	GetParam ().end (pair);
	EXPECT_EQ (pair.controller->getListenedBand (), kv::kNoListenBand);
	pair.player.play (4, 100.0);
	// Four blocks after the ending the tone is back above 0.45, close to its full 0.5.
	EXPECT_GT (pair.player.amplitudeOfLast (480, 100.0), 0.45);
}

INSTANTIATE_TEST_SUITE_P (
    Listening, ControllerEndsListening,
    testing::Values (
        ControllerEnding {"Release", [] (ConnectedPair& pair) { pair.controller->listenTo (kv::kNoListenBand); }},
        ControllerEnding {"EditorClosed", [] (ConnectedPair& pair) { pair.controller->willClose (nullptr); }},
        ControllerEnding {"StateLoad",
                          [] (ConnectedPair& pair) {
	                          // Loading the processor's state into the controller must end
	                          // listening as well.
	                          pair.controller->setComponentState (
	                              kvtest::streamOf (kvtest::stateBytes (*pair.player.processor)));
                          }},
        ControllerEnding {"Disconnection",
                          [] (ConnectedPair& pair) { pair.controller->disconnect (pair.toProcessor); }}),
    [] (const testing::TestParamInfo<ControllerEnding>& info) { return std::string (info.param.name); });

TEST (Listening, AControllerWithoutAConnectionHasNone)
{
	auto host = std::make_unique<Vst::HostApplication> ();
	auto controller = owned (new kv::PlugController);
	controller->initialize (host.get ());
	// With no connection there is no processor to send to: listenTo fails and no band is listened
	// to.
	EXPECT_FALSE (controller->canListen ());
	EXPECT_FALSE (controller->listenTo (kMF2));
	EXPECT_EQ (controller->getListenedBand (), kv::kNoListenBand);
	controller->terminate ();
}

} // namespace
