// The processor's set-up as a host drives it through the loaded module: buses, arrangements,
// sample sizes, latency and tail.
#include "moduletestenv.h"

#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The bus layout a host sees on a freshly loaded plug-in: audio only, no event buses, and one main
// bus in each direction.
TEST (ModuleProcessor, OneStereoMainBusEachWay)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	IComponent* component = plugin.instance->component ();
	EXPECT_EQ (component->getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (component->getBusCount (kAudio, kOutput), 1);
	EXPECT_EQ (component->getBusCount (kEvent, kInput), 0);
	EXPECT_EQ (component->getBusCount (kEvent, kOutput), 0);

	// Indexed by the bus direction below: kInput is 0 and kOutput is 1, so names[dir] is the name
	// expected for that direction.
	const std::u16string names[] = {u"AudioInput", u"AudioOutput"};
	for (BusDirection dir : {kInput, kOutput})
	{
		BusInfo info {};
		ASSERT_EQ (component->getBusInfo (kAudio, dir, 0, info), kResultOk);
		EXPECT_EQ (info.channelCount, 2);
		EXPECT_EQ (info.busType, kMain);
		EXPECT_EQ (info.flags, static_cast<uint32> (BusInfo::kDefaultActive));
		// The bus name is a 16-bit character array; read as char16_t it becomes a string that
		// compares with the literals above up to its terminator.
		EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (info.name)), names[dir]);
		SpeakerArrangement arrangement = 0;
		EXPECT_EQ (plugin.instance->processor ()->getBusArrangement (dir, 0, arrangement), kResultOk);
		EXPECT_EQ (arrangement, SpeakerArr::kStereo);
	}
}

// One call to setBusArrangements: the arrangement for each input and output bus, and the result
// the processor must answer.
struct ArrangementCase
{
	const char* name;
	std::vector<SpeakerArrangement> inputs;
	std::vector<SpeakerArrangement> outputs;
	tresult expected;
};

TEST (ModuleProcessor, AcceptsExactlyTwoSpeakersEachWay)
{
	const ArrangementCase cases[] = {
	    {"stereo both ways", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultTrue},
	    {"surround pair", {SpeakerArr::kStereoSurround}, {SpeakerArr::kStereoSurround}, kResultTrue},
	    {"mono input", {SpeakerArr::kMono}, {SpeakerArr::kStereo}, kResultFalse},
	    {"mono output", {SpeakerArr::kStereo}, {SpeakerArr::kMono}, kResultFalse},
	    {"5.1", {SpeakerArr::k51}, {SpeakerArr::k51}, kResultFalse},
	    {"empty", {SpeakerArr::kEmpty}, {SpeakerArr::kEmpty}, kResultFalse},
	    {"none at all", {}, {}, kResultTrue},
	    {"two stereo inputs", {SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.name);
		// A fresh plug-in per case, so an arrangement accepted in an earlier case cannot show up
		// in this case's read-back.
		kvtest::LoadedPlugin plugin;
		ASSERT_TRUE (plugin.instance);
		// Copied because setBusArrangements takes non-const pointers to the arrangements.
		auto inputs = c.inputs;
		auto outputs = c.outputs;
		IAudioProcessor* processor = plugin.instance->processor ();
		EXPECT_EQ (processor->setBusArrangements (inputs.data (), static_cast<int32> (inputs.size ()),
		                                          outputs.data (), static_cast<int32> (outputs.size ())),
		           c.expected);
		SpeakerArrangement arrangement = 0;
		processor->getBusArrangement (kInput, 0, arrangement);
		// An accepted call must put its first input arrangement on bus 0, and a refused one must
		// leave the stereo default: "surround pair" reads back kStereoSurround, "mono input" reads
		// back kStereo, and "none at all", accepted with no buses given, also reads back kStereo.
		const SpeakerArrangement expectedInput =
		    c.expected == kResultTrue && !inputs.empty () ? inputs[0] : SpeakerArr::kStereo;
		EXPECT_EQ (arrangement, expectedInput);
	}
}

TEST (ModuleProcessor, NegativeArrangementCountIsAnInvalidArgument)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	SpeakerArrangement stereo = SpeakerArr::kStereo;
	// A negative input count, even with a valid pointer, must be rejected as an invalid argument
	// rather than answered true or false.
	EXPECT_EQ (plugin.instance->processor ()->setBusArrangements (&stereo, -1, &stereo, 1),
	           kInvalidArgument);
}

TEST (ModuleProcessor, SampleSizesLatencyAndTail)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	IAudioProcessor* processor = plugin.instance->processor ();
	EXPECT_EQ (processor->canProcessSampleSize (kSample32), kResultTrue);
	EXPECT_EQ (processor->canProcessSampleSize (kSample64), kResultTrue);
	EXPECT_EQ (processor->canProcessSampleSize (2), kResultFalse);
	EXPECT_EQ (processor->canProcessSampleSize (-1), kResultFalse);
	EXPECT_EQ (processor->getLatencySamples (), 0u);

	// The fields are process mode, sample size, largest block and rate; sample size 2 is neither
	// kSample32 nor kSample64, so the whole setup must be refused.
	ProcessSetup unsupported {kRealtime, 2, 512, 48000.0};
	EXPECT_EQ (processor->setupProcessing (unsupported), kResultFalse);
	EXPECT_EQ (plugin.instance->activate (48000.0, 512, kSample64), kResultOk);
	// The narrowest band rings for about a second and a half before it falls by 120 dB: a finite
	// tail, so a host keeps processing that long after the input ends.
	const uint32 tail = processor->getTailSamples ();
	// A second and a half at 48 kHz is about 72000 samples, which lies between the one-second and
	// two-second bounds here.
	EXPECT_GT (tail, 48000u);
	EXPECT_LT (tail, 2u * 48000u);
}

TEST (ModuleProcessor, InitializeTwiceAddsNoSecondBusPair)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	IComponent* component = plugin.instance->component ();
	// A second initialize with a null context must be refused and must add no buses, so the counts
	// stay at one each way.
	EXPECT_EQ (component->initialize (nullptr), kResultFalse);
	EXPECT_EQ (component->getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (component->getBusCount (kAudio, kOutput), 1);
}

} // namespace
