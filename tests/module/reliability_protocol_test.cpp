// Hosts that break the VST3 calling rules. Each case is a call sequence that a careless host
// makes; none may crash, leak (the sanitizer build checks) or change the saved state.
#include "moduletestenv.h"

#include "parameterchanges.h"
#include "processbuffers.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The headless platform type of the editor toolkit: the editor opens without a window.
constexpr FIDString kHeadless = "KvHeadless";
// Both the largest block in every setup and the length of every processed block.
constexpr int32 kBlock = 256;
// Written into the outputs before each block; the plug-in never produces it.
constexpr double kUntouched = 3.0;

using Samples = std::vector<double>;
using Bytes = std::vector<char>;

/** Parameter changes that give the filters state: three boosted peaking bands and a level. */
void addBoosts (kvhost::ParameterChanges& changes)
{
	changes.add (7, 0.9);    // Gain_MF1
	changes.add (11, 0.2);   // Gain_MF2
	changes.add (15, 0.8);   // Gain_MF3
	changes.add (17, 0.9);   // Q_MF3
	changes.add (1, 0.6);    // Level
}

/** One block of a fixed stereo signal; both output channels, left then right. */
Samples runBlock (IAudioProcessor* processor, int32 sampleSize, kvhost::ParameterChanges* changes = nullptr)
{
	// A fresh buffer per call, filled with the same input each time, so two calls differ only by
	// the processor's state and parameter changes.
	kvhost::ProcessBuffers buffers (sampleSize, kBlock);
	for (int32 i = 0; i < kBlock; ++i)
	{
		buffers.setInput (0, i, 0.5 * std::sin (0.05 * i));
		// The right channel adds a 0.5 spike every seventh sample, at i = 0, 7, 14 and so on.
		buffers.setInput (1, i, 0.25 * std::cos (0.11 * i) + (i % 7 == 0 ? 0.5 : 0.0));
		for (int32 c = 0; c < 2; ++c)
		{
			// The output type follows the sample size: doubles for kSample64, floats otherwise.
			if (sampleSize == kSample64)
				static_cast<double*> (buffers.outputChannel (c))[i] = kUntouched;
			else
				static_cast<float*> (buffers.outputChannel (c))[i] = static_cast<float> (kUntouched);
		}
	}
	EXPECT_EQ (processor->process (buffers.data (kBlock, changes)), kResultOk);
	Samples out;
	// The left channel's 256 samples come first, then the right's, 512 in all.
	for (int32 c = 0; c < 2; ++c)
		for (int32 i = 0; i < kBlock; ++i)
			out.push_back (buffers.output (c, i));
	return out;
}

bool allZero (const Samples& samples)
{
	return std::all_of (samples.begin (), samples.end (), [] (double s) { return s == 0.0; });
}

bool allFinite (const Samples& samples)
{
	return std::all_of (samples.begin (), samples.end (), [] (double s) { return std::isfinite (s); });
}

Bytes saveState (IComponent* component)
{
	auto stream = owned (new MemoryStream);
	EXPECT_EQ (component->getState (stream), kResultOk);
	// Copies the whole stream content, so the tests can compare saved states byte for byte.
	return Bytes (stream->getData (), stream->getData () + stream->getSize ());
}

IPtr<MemoryStream> streamOf (Bytes& bytes)
{
	return owned (new MemoryStream (bytes.data (), static_cast<TSize> (bytes.size ())));
}

/** Reads the first bytes of its content, then fails every read. */
class BreakingStream : public MemoryStream
{
public:
	BreakingStream (Bytes& bytes, int32 goodBytes, tresult failure)
	: MemoryStream (bytes.data (), static_cast<TSize> (bytes.size ())), goodBytes (goodBytes), failure (failure)
	{
	}

	tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
	{
		// Hands out at most goodBytes in total and then fails. With goodBytes 130, a read of 100
		// passes and leaves 30; the next read of 100 gets 30 and returns failure, and every read
		// after that gets nothing. The max keeps a negative request at zero.
		const int32 allowed = std::max (0, std::min (numBytes, goodBytes));
		goodBytes -= allowed;
		int32 got = 0;
		MemoryStream::read (buffer, allowed, &got);
		if (numBytesRead)
			*numBytesRead = got;
		// A short read for any reason, the end of the content included, returns the chosen code;
		// with kResultOk as that code, the stream simply stops delivering.
		return got < numBytes ? failure : kResultOk;
	}

private:
	int32 goodBytes;
	tresult failure;
};

/** Takes no byte. */
class RefusingStream : public MemoryStream
{
public:
	// Reports no byte written and kResultFalse for every write, so getState can store nothing in
	// it.
	tresult PLUGIN_API write (void* /*buffer*/, int32 /*numBytes*/, int32* numBytesWritten) override
	{
		if (numBytesWritten)
			*numBytesWritten = 0;
		return kResultFalse;
	}
};

/** The module's processor and controller created straight from the factory, so that each
    test makes every call itself. */
class HostAbuse : public testing::Test
{
protected:
	// module is loaded when the fixture is built; a failed load stops the test here.
	void SetUp () override { ASSERT_TRUE (module); }

	IPtr<IComponent> createComponent () { return create<IComponent> (kVstAudioEffectClass); }
	IPtr<IEditController> createController () { return create<IEditController> (kVstComponentControllerClass); }

	/** A component created and initialized with the test's host context. */
	IPtr<IComponent> initializedComponent ()
	{
		auto component = createComponent ();
		EXPECT_EQ (component->initialize (&host), kResultOk);
		return component;
	}

	static IPtr<IAudioProcessor> processorOf (IComponent* component)
	{
		return FUnknownPtr<IAudioProcessor> (component);
	}

	static tresult setup (IComponent* component, double rate, int32 sampleSize = kSample32)
	{
		// Realtime mode with kBlock as the largest block, matching what runBlock processes.
		ProcessSetup setup {kRealtime, sampleSize, kBlock, rate};
		return processorOf (component)->setupProcessing (setup);
	}

	static void activate (IComponent* component, double rate = 48000.0, int32 sampleSize = kSample32)
	{
		EXPECT_EQ (setup (component, rate, sampleSize), kResultOk);
		EXPECT_EQ (component->setActive (true), kResultOk);
	}

	/** The first block of a processor that loaded the state before its first activation. */
	Samples firstBlock (Bytes state, double rate = 48000.0)
	{
		auto component = initializedComponent ();
		EXPECT_EQ (component->setState (streamOf (state)), kResultOk);
		activate (component, rate);
		auto out = runBlock (processorOf (component), kSample32);
		component->setActive (false);
		component->terminate ();
		return out;
	}

	Bytes defaultState ()
	{
		// The state of a component that was only initialized, never activated or processed.
		auto component = initializedComponent ();
		auto bytes = saveState (component);
		component->terminate ();
		return bytes;
	}

	/** The state of a processor that played the boosted block. */
	Bytes boostedState ()
	{
		auto component = initializedComponent ();
		activate (component);
		kvhost::ParameterChanges changes;
		addBoosts (changes);
		runBlock (processorOf (component), kSample32, &changes);
		auto bytes = saveState (component);
		component->setActive (false);
		component->terminate ();
		return bytes;
	}

	std::vector<ParamValue> controllerValues (IEditController* controller)
	{
		std::vector<ParamValue> values;
		// Reads ids 0 through 26, 27 values, so comparing two readings catches a change to any of
		// them.
		for (ParamID id = 0; id <= 26; ++id)
			values.push_back (controller->getParamNormalized (id));
		return values;
	}

	HostApplication host;  // not reference counted: outlives every object of the test
	std::unique_ptr<kvhost::PluginModule> module = kvtest::loadBundle ();

private:
	// Walks the factory's classes in order and returns the first one of the category that creates
	// the interface. A failed getClassInfo or createInstance moves on to the next class, and when
	// no class fits, the test gets a non-fatal failure and a null result.
	template <typename Interface>
	IPtr<Interface> create (const char* category)
	{
		auto factory = module->factory ();
		PClassInfo info {};
		for (int32 i = 0; i < factory->countClasses (); ++i)
		{
			Interface* object = nullptr;
			if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0 &&
			    factory->createInstance (info.cid, Interface::iid, reinterpret_cast<void**> (&object)) == kResultOk)
				return owned (object);
		}
		ADD_FAILURE () << "the factory creates no " << category;
		return nullptr;
	}
};

TEST_F (HostAbuse, ProcessOutsideTheActivePeriodClearsTheOutputsAndKeepsTheState)
{
	// Before the first setActive(true) and after setActive(false), the processor may not filter.
	// The block must be silence in both sample sizes, and the saved state must not move.
	for (int32 sampleSize : {kSample32, kSample64})
	{
		SCOPED_TRACE (sampleSize);
		auto component = initializedComponent ();
		ASSERT_EQ (setup (component, 48000.0, sampleSize), kResultOk);
		const Bytes before = saveState (component);
		// The outputs start at kUntouched, so all zeros also proves the processor wrote every
		// sample.
		EXPECT_TRUE (allZero (runBlock (processorOf (component), sampleSize))) << "before setActive";

		component->setActive (true);
		component->setActive (false);
		EXPECT_TRUE (allZero (runBlock (processorOf (component), sampleSize))) << "after setActive(false)";
		EXPECT_EQ (saveState (component), before);
		component->terminate ();
	}
}

TEST_F (HostAbuse, SecondActivationStartsAfreshLikeTheFirst)
{
	auto component = initializedComponent ();
	activate (component);
	kvhost::ParameterChanges changes;
	addBoosts (changes);
	runBlock (processorOf (component), kSample32, &changes);  // leaves the filters ringing
	// A second setActive(true) with no setActive(false) in between must reset the filters yet keep
	// the parameters. The next block must then match a processor that loaded the same boosted
	// state and played its first block.
	ASSERT_EQ (component->setActive (true), kResultOk);
	EXPECT_EQ (runBlock (processorOf (component), kSample32), firstBlock (boostedState ()));
	component->setActive (false);
	component->terminate ();
}

TEST_F (HostAbuse, SetupWhileActiveWaitsForTheNextActivation)
{
	auto steady = initializedComponent ();
	auto abused = initializedComponent ();
	activate (steady, 48000.0);
	activate (abused, 48000.0);
	// The setup is accepted while active, but the 96 kHz design must not apply yet: abused and
	// steady get the same changes and input, so their blocks must be identical.
	ASSERT_EQ (setup (abused, 96000.0), kResultOk);
	kvhost::ParameterChanges changes;
	addBoosts (changes);
	EXPECT_EQ (runBlock (processorOf (abused), kSample32, &changes),
	           runBlock (processorOf (steady), kSample32, &changes))
	    << "the filters were redesigned for a rate the host does not play at yet";

	abused->setActive (false);
	abused->setActive (true);
	// After a deactivate and activate the new rate must be in force, matching a fresh processor
	// set up at 96 kHz with the boosted state.
	EXPECT_EQ (runBlock (processorOf (abused), kSample32), firstBlock (boostedState (), 96000.0))
	    << "the new rate did not arrive with the next activation";
	for (auto* component : {steady.get (), abused.get ()})
	{
		component->setActive (false);
		component->terminate ();
	}
}

TEST_F (HostAbuse, TerminateWhileActiveThenStartAgain)
{
	auto component = initializedComponent ();
	activate (component);
	kvhost::ParameterChanges changes;
	addBoosts (changes);
	runBlock (processorOf (component), kSample32, &changes);
	const Bytes state = saveState (component);

	// Terminate while still active: processing after it may only give finite samples, the saved
	// state must not move, and a late setActive(false) must still succeed.
	EXPECT_EQ (component->terminate (), kResultOk);
	EXPECT_TRUE (allFinite (runBlock (processorOf (component), kSample32)));
	EXPECT_EQ (saveState (component), state);
	EXPECT_EQ (component->setActive (false), kResultOk);

	// Initializing again after terminate must rebuild exactly one bus each way, not add a second
	// pair.
	ASSERT_EQ (component->initialize (&host), kResultOk);
	EXPECT_EQ (component->getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (component->getBusCount (kAudio, kOutput), 1);
	activate (component);
	// The parameter values survive; the processor runs as if freshly set up with them.
	EXPECT_EQ (runBlock (processorOf (component), kSample32), firstBlock (state));
	EXPECT_EQ (saveState (component), state);
	component->setActive (false);
	component->terminate ();
}

TEST_F (HostAbuse, ReleasedWithoutTerminate)
{
	auto component = initializedComponent ();
	activate (component);
	kvhost::ParameterChanges changes;
	addBoosts (changes);
	runBlock (processorOf (component), kSample32, &changes);
	Bytes state = saveState (component);
	// Drops the last reference without setActive(false) or terminate; a new controller must then
	// still accept the saved state.
	component = nullptr;  // still active and initialized

	auto controller = createController ();
	ASSERT_EQ (controller->initialize (&host), kResultOk);
	EXPECT_EQ (controller->setComponentState (streamOf (state)), kResultOk);
	controller = nullptr;
}

TEST_F (HostAbuse, SecondInitializeChangesNothing)
{
	auto component = initializedComponent ();
	const Bytes state = saveState (component);
	// The component refuses a second initialize and keeps its state, while the controller below
	// answers kResultOk to it and still reports 25 parameters.
	EXPECT_EQ (component->initialize (&host), kResultFalse);
	EXPECT_EQ (component->getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (component->getBusCount (kAudio, kOutput), 1);
	EXPECT_EQ (saveState (component), state);
	Bytes boosted = boostedState ();
	// A boosted state loaded after the refused initialize must play exactly as it does on a
	// freshly initialized component.
	ASSERT_EQ (component->setState (streamOf (boosted)), kResultOk);
	activate (component);
	EXPECT_EQ (runBlock (processorOf (component), kSample32), firstBlock (boosted));
	component->setActive (false);
	component->terminate ();

	auto controller = createController ();
	ASSERT_EQ (controller->initialize (&host), kResultOk);
	EXPECT_EQ (controller->initialize (&host), kResultOk);
	EXPECT_EQ (controller->getParameterCount (), 25);
	controller->terminate ();
}

struct BrokenStream
{
	const char* name;
	IPtr<IBStream> (*make) (Bytes& bytes);
};

// These range from no stream at all to one that fails only after 259 bytes, and every one of them
// must be refused.
const BrokenStream kBrokenStreams[] = {
    {"no stream", [] (Bytes&) { return IPtr<IBStream> (); }},
    {"empty stream", [] (Bytes&) { return IPtr<IBStream> (owned (new MemoryStream)); }},
    {"read error half-way",
     [] (Bytes& bytes) { return IPtr<IBStream> (owned (new BreakingStream (bytes, 130, kInternalError))); }},
    {"reads stop half-way",
     [] (Bytes& bytes) { return IPtr<IBStream> (owned (new BreakingStream (bytes, 130, kResultOk))); }},
    {"error on the last byte",
     [] (Bytes& bytes) { return IPtr<IBStream> (owned (new BreakingStream (bytes, 259, kResultFalse))); }},
};

TEST_F (HostAbuse, BrokenStateStreamsAreRefusedAndChangeNothing)
{
	// loaded supplies the bytes for every broken stream. unchanged is what an active processor
	// with default parameters plays, which is the expected block when a refused load leaves the
	// processor as it was.
	Bytes loaded = boostedState ();
	const Samples unchanged = firstBlock (defaultState ());
	for (const auto& broken : kBrokenStreams)
	{
		for (bool active : {false, true})
		{
			SCOPED_TRACE (std::string (broken.name) + (active ? ", active" : ", inactive"));
			auto component = initializedComponent ();
			if (active)
				activate (component);
			const Bytes before = saveState (component);
			// Refused with kResultFalse whether or not the component is active, and the state
			// saved afterwards must match byte for byte.
			EXPECT_EQ (component->setState (broken.make (loaded)), kResultFalse);
			EXPECT_EQ (saveState (component), before);
			if (active)
			{
				EXPECT_EQ (runBlock (processorOf (component), kSample32), unchanged);
				EXPECT_EQ (saveState (component), before);
				component->setActive (false);
			}
			component->terminate ();
		}

		// Each broken stream is also given to a fresh controller, whose parameter values must not
		// move.
		SCOPED_TRACE (std::string (broken.name) + ", controller");
		auto controller = createController ();
		ASSERT_EQ (controller->initialize (&host), kResultOk);
		const auto before = controllerValues (controller);
		EXPECT_EQ (controller->setComponentState (broken.make (loaded)), kResultFalse);
		EXPECT_EQ (controllerValues (controller), before);
		controller->terminate ();
	}
}

TEST_F (HostAbuse, RefusedStateWriteIsReportedAndChangesNothing)
{
	for (bool active : {false, true})
	{
		SCOPED_TRACE (active ? "active" : "inactive");
		auto component = initializedComponent ();
		if (active)
			activate (component);
		const Bytes before = saveState (component);
		// A refused write must be reported as kResultFalse, and the component's own state must
		// stay as it was.
		EXPECT_EQ (component->getState (owned (new RefusingStream)), kResultFalse);
		EXPECT_EQ (saveState (component), before);
		if (active)
			component->setActive (false);
		component->terminate ();
	}
}

TEST_F (HostAbuse, ControllerUsedAfterTerminate)
{
	Bytes state = boostedState ();
	auto controller = createController ();
	ASSERT_EQ (controller->initialize (&host), kResultOk);
	ASSERT_EQ (controller->terminate (), kResultOk);

	// After terminate the controller has no parameters: the count is zero, lookups fail and
	// setters return kResultFalse.
	EXPECT_EQ (controller->getParameterCount (), 0);
	ParameterInfo info {};
	EXPECT_NE (controller->getParameterInfo (0, info), kResultOk);
	EXPECT_EQ (controller->getParamNormalized (1), 0.0);
	EXPECT_EQ (controller->setParamNormalized (1, 0.5), kResultFalse);
	String128 text {};
	EXPECT_EQ (controller->getParamStringByValue (1, 0.5, text), kResultFalse);
	TChar zero[] = {'0', 0};
	ParamValue value = 0.0;
	EXPECT_NE (controller->getParamValueByString (1, zero, value), kResultOk);
	// With no parameter to convert by, the normalized value comes back unchanged.
	EXPECT_EQ (controller->normalizedParamToPlain (1, 0.25), 0.25);
	// The result is not checked here; what matters is that loading a state after terminate does
	// not bring the parameters back.
	controller->setComponentState (streamOf (state));
	EXPECT_EQ (controller->getParameterCount (), 0);

	// An editor asked for now has no parameters to bind to; it still opens and closes.
	if (auto view = owned (controller->createView ("editor")))
	{
		if (view->attached (nullptr, kHeadless) == kResultOk)
			view->removed ();
	}
	// A second terminate after the first must still answer kResultOk.
	EXPECT_EQ (controller->terminate (), kResultOk);
}

} // namespace
