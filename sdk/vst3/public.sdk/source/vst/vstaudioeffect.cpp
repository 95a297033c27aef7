/*
 * Keeps the effect's audio and event buses in four lists and holds the processing setup the host
 * sends. Each new bus is handed to a list that takes ownership of it, and buses are looked up by
 * index with a bounds check that gives null outside the range. The arrangement calls go through
 * these same getters. setupProcessing stores mode, block size and rate before it checks the sample
 * size. The constructor's values hold until setupProcessing is called.
 */
#include "public.sdk/source/vst/vstaudioeffect.h"

namespace Steinberg {
namespace Vst {

AudioEffect::AudioEffect ()
{
	// These defaults stay in place until the host calls setupProcessing.
	processSetup.processMode = kRealtime;
	processSetup.symbolicSampleSize = kSample32;
	processSetup.maxSamplesPerBlock = 1024;
	processSetup.sampleRate = 44100.0;
}

namespace {

template <typename BusKind>
BusKind* addBus (BusList& list, BusKind* bus)
{
	// The false means no extra reference is added, so the list keeps the one reference that new
	// created and owns the bus.
	list.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

template <typename BusKind>
BusKind* busAt (BusList& list, int32 index)
{
	// A negative or past-the-end index gives null rather than reaching list.at, which would throw.
	if (index < 0 || index >= static_cast<int32> (list.size ()))
		return nullptr;
	return FCast<BusKind> (list.at (static_cast<size_t> (index)));
}

} // namespace

AudioBus* AudioEffect::addAudioInput (const TChar* name, SpeakerArrangement arr, BusType busType,
                                      int32 flags)
{
	return addBus (audioInputs, new AudioBus (name, busType, flags, arr));
}

AudioBus* AudioEffect::addAudioOutput (const TChar* name, SpeakerArrangement arr, BusType busType,
                                       int32 flags)
{
	return addBus (audioOutputs, new AudioBus (name, busType, flags, arr));
}

AudioBus* AudioEffect::getAudioInput (int32 index)
{
	return busAt<AudioBus> (audioInputs, index);
}

AudioBus* AudioEffect::getAudioOutput (int32 index)
{
	return busAt<AudioBus> (audioOutputs, index);
}

EventBus* AudioEffect::addEventInput (const TChar* name, int32 channels, BusType busType,
                                      int32 flags)
{
	return addBus (eventInputs, new EventBus (name, busType, flags, channels));
}

EventBus* AudioEffect::addEventOutput (const TChar* name, int32 channels, BusType busType,
                                       int32 flags)
{
	return addBus (eventOutputs, new EventBus (name, busType, flags, channels));
}

EventBus* AudioEffect::getEventInput (int32 index)
{
	return busAt<EventBus> (eventInputs, index);
}

EventBus* AudioEffect::getEventOutput (int32 index)
{
	return busAt<EventBus> (eventOutputs, index);
}

tresult PLUGIN_API AudioEffect::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts)
{
	// Checks run in order. A negative count is invalid. A count above the bus count is refused:
	// with 2 inputs, numIns 3 gives kResultFalse and leaves every bus unchanged.
	if (numIns < 0 || numOuts < 0)
		return kInvalidArgument;
	if (numIns > static_cast<int32> (audioInputs.size ()) ||
	    numOuts > static_cast<int32> (audioOutputs.size ()))
		return kResultFalse;
	// A zero count may come with a null array.
	if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
		return kInvalidArgument;

	// Only the first numIns buses change; any buses after them keep their arrangement.
	for (int32 i = 0; i < numIns; ++i)
		if (auto* bus = getAudioInput (i))
			bus->setArrangement (inputs[i]);
	for (int32 i = 0; i < numOuts; ++i)
		if (auto* bus = getAudioOutput (i))
			bus->setArrangement (outputs[i]);
	return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement (BusDirection dir, int32 index,
                                                   SpeakerArrangement& arr)
{
	// Any direction other than kInput is treated as output.
	AudioBus* bus = dir == kInput ? getAudioInput (index) : getAudioOutput (index);
	if (!bus)
		return kInvalidArgument;
	arr = bus->getArrangement ();
	return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize (int32 symbolicSampleSize)
{
	// Only 32-bit samples are accepted, so a 64-bit request is refused.
	return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing (ProcessSetup& setup)
{
	// These three values are stored even when the sample size below is refused; only
	// symbolicSampleSize keeps its old value then.
	processSetup.processMode = setup.processMode;
	processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
	processSetup.sampleRate = setup.sampleRate;
	if (canProcessSampleSize (setup.symbolicSampleSize) != kResultTrue)
		return kResultFalse;
	processSetup.symbolicSampleSize = setup.symbolicSampleSize;
	return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
