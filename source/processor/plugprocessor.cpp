#include "processor/plugprocessor.h"

#include "analyzer/ringregistry.h"
#include "engine/ringout.h"
#include "params/peermessages.h"
#include "params/plugids.h"
#include "params/statestream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kv {

namespace {

// Work buffers hold at least this many samples, so that a host that never announced its block
// size still gets processed (in pieces); and at most the upper bound, so that an absurd
// announced size costs no absurd allocation.
constexpr int32 kMinWorkCapacity = 256;
constexpr int32 kMaxWorkCapacity = 16384;

} // namespace

PlugProcessor::PlugProcessor ()
{
	setControllerClass (kControllerUID);
	params = PlugParams {};
}

FUnknown* PlugProcessor::createInstance (void* /*context*/)
{
	auto* processor = new (std::nothrow) PlugProcessor;
	return processor ? static_cast<Vst::IAudioProcessor*> (processor) : nullptr;
}

tresult PLUGIN_API PlugProcessor::initialize (FUnknown* context)
{
	if (AudioEffect::initialize (context) != kResultOk)
		return kResultFalse;

	addAudioInput (STR16 ("AudioInput"), Vst::SpeakerArr::kStereo);
	addAudioOutput (STR16 ("AudioOutput"), Vst::SpeakerArr::kStereo);

	// Without the ring the equaliser still runs; the editor then has no analyzer.
	analyzerTap.open ();
	sampleRate = 44100.0;
	tailSamples = ringOutSamples (sampleRate);
	engine.clearAll ();
	smoothingTimeMs = 50.0;
	maxBlockSize = 0;
	smoothingPole = 0.0;
	smoothingComplement = 0.0;
	initialized = true;
	return kResultOk;
}

tresult PLUGIN_API PlugProcessor::terminate ()
{
	initialized = false;
	listenRequest.store (kNoListenBand);
	analyzerTap.close ();
	return AudioEffect::terminate ();
}

tresult PLUGIN_API PlugProcessor::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                                      Vst::SpeakerArrangement* outputs,
                                                      int32 numOuts)
{
	// Only a stereo pair is processed; any two speakers pass. Only the first arrangement of
	// each direction is looked at; the base refuses more arrangements than buses.
	if (numIns > 0 && (!inputs || Vst::SpeakerArr::getChannelCount (inputs[0]) != 2))
		return kResultFalse;
	if (numOuts > 0 && (!outputs || Vst::SpeakerArr::getChannelCount (outputs[0]) != 2))
		return kResultFalse;
	return AudioEffect::setBusArrangements (inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API PlugProcessor::canProcessSampleSize (int32 symbolicSampleSize)
{
	return symbolicSampleSize == Vst::kSample32 || symbolicSampleSize == Vst::kSample64
	           ? kResultTrue
	           : kResultFalse;
}

tresult PLUGIN_API PlugProcessor::setupProcessing (Vst::ProcessSetup& setup)
{
	// A rate that is not a positive finite number would make the smoother and every design
	// meaningless.
	if (!std::isfinite (setup.sampleRate) || setup.sampleRate <= 0.0)
		return kResultFalse;
	// A host that sets up while active (against the VST3 rules) still plays at the running
	// rate until it activates again; the base keeps the new setup until then.
	setupWaiting = active;
	if (!active)
		useSetup (setup.sampleRate, setup.maxSamplesPerBlock);
	return AudioEffect::setupProcessing (setup);
}

void PlugProcessor::useSetup (double rate, int32 maxSamplesPerBlock)
{
	if (rate != sampleRate)
		tailSamples = ringOutSamples (rate);
	sampleRate = rate;
	maxBlockSize = maxSamplesPerBlock;
	rateFromHost = true;
	announceSampleRate ();
}

tresult PLUGIN_API PlugProcessor::setActive (TBool state)
{
	// No block runs during set-up calls: a load still waiting for the audio thread is applied
	// here instead.
	takeLoadedState ();
	active = false;
	if (setupWaiting)
	{
		setupWaiting = false;
		useSetup (processSetup.sampleRate, processSetup.maxSamplesPerBlock);
	}
	if (!state)
	{
		listenRequest.store (kNoListenBand);
		listener.release ();
		workLeft.reset ();
		workRight.reset ();
		analyzerTap.deactivate ();
		return kResultOk;
	}

	engine.clearState ();
	workCapacity = std::clamp (maxBlockSize, kMinWorkCapacity, kMaxWorkCapacity);
	workLeft.reset (new (std::nothrow) double[static_cast<size_t> (workCapacity)] ());
	workRight.reset (new (std::nothrow) double[static_cast<size_t> (workCapacity)] ());
	if (!workLeft || !workRight || !listener.prepare (sampleRate, workCapacity))
	{
		workLeft.reset ();
		workRight.reset ();
		listener.release ();
		return kOutOfMemory;
	}
	analyzerTap.activate (sampleRate);
	smoothingPole = std::exp ((1000.0 / smoothingTimeMs) * (-2.2 / sampleRate));
	smoothingComplement = 1.0 - smoothingPole;
	updateCoefficients (true);

	snapshot.reset ({params, loadedGeneration});
	appliedGeneration = loadedGeneration;
	active = true;
	return kResultOk;
}

tresult PLUGIN_API PlugProcessor::connect (Vst::IConnectionPoint* other)
{
	const tresult result = AudioEffect::connect (other);
	if (result == kResultOk)
	{
		announcedRate = 0.0;
		announceSampleRate ();
		announceAnalyzer ();
	}
	return result;
}

tresult PLUGIN_API PlugProcessor::disconnect (Vst::IConnectionPoint* other)
{
	listenRequest.store (kNoListenBand);
	return AudioEffect::disconnect (other);
}

tresult PLUGIN_API PlugProcessor::notify (Vst::IMessage* message)
{
	if (!message || !message->getMessageID () || std::strcmp (message->getMessageID (), kListenMessage) != 0)
		return AudioEffect::notify (message);
	int64 band = 0;
	Vst::IAttributeList* attributes = message->getAttributes ();
	if (!initialized || !attributes || attributes->getInt (kListenBandAttribute, band) != kResultOk ||
	    band < kNoListenBand || band >= kNumBands)
		return kResultFalse;
	listenRequest.store (static_cast<int> (band));
	return kResultOk;
}

void PlugProcessor::announceAnalyzer ()
{
	if (analyzerTap.token () == 0 || !getPeer ())
		return;
	IPtr<Vst::IMessage> message = owned (allocateMessage ());
	if (!message)
		return;
	message->setMessageID (kAnalyzerMessage);
	Vst::IAttributeList* attributes = message->getAttributes ();
	if (!attributes)
		return;
	attributes->setInt (kAnalyzerTokenAttribute, static_cast<int64> (analyzerTap.token ()));
	attributes->setInt (kAnalyzerProcessAttribute, static_cast<int64> (RingRegistry::processId ()));
	sendMessage (message);
}

void PlugProcessor::announceSampleRate ()
{
	if (!rateFromHost || sampleRate == announcedRate || !getPeer ())
		return;
	IPtr<Vst::IMessage> message = owned (allocateMessage ());
	if (!message)
		return;
	message->setMessageID (kSampleRateMessage);
	if (Vst::IAttributeList* attributes = message->getAttributes ())
		attributes->setFloat (kSampleRateAttribute, sampleRate);
	if (sendMessage (message) == kResultOk)
		announcedRate = sampleRate;
}

void PlugProcessor::updateCoefficients (bool start)
{
	engine.updateCoefficients (params, sampleRate);
	if (start)
		smoothedLevel = (1.0 - smoothingComplement) * engine.levelTarget / smoothingPole;
}

bool PlugProcessor::takeLoadedState ()
{
	PlugParams loaded;
	uint64_t generation = 0;
	if (!pendingState.take (loaded, generation))
		return false;
	params = loaded;
	appliedGeneration = generation;
	updateCoefficients (false);
	return true;
}

tresult PLUGIN_API PlugProcessor::setState (IBStream* stream)
{
	// A state load is a new start: nobody listens to it.
	listenRequest.store (kNoListenBand);
	PlugParams loaded;
	const tresult result = readPlugParams (stream, loaded);
	if (!active)
	{
		if (result == kResultOk)
			params = loaded;
		updateCoefficients (false);
		return result;
	}
	// While active the audio thread owns params and the coefficients: hand the record over;
	// it takes effect at the start of the next block, before that block's parameter changes.
	if (result == kResultOk)
	{
		lastLoaded = loaded;
		pendingState.post (loaded, ++loadedGeneration);
	}
	return result;
}

tresult PLUGIN_API PlugProcessor::getState (IBStream* stream)
{
	if (!active)
		return writePlugParams (stream, params);
	const auto& latest = snapshot.latest ();
	// A load the audio thread has not run with yet is what the host expects to read back.
	return writePlugParams (stream, latest.generation < loadedGeneration ? lastLoaded : latest.params);
}

} // namespace kv
