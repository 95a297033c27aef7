#include "processor/plugprocessor.h"

#include "module/plugids.h"

#include <cmath>
#include <new>

namespace kv {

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

	sampleRate = 44100.0;
	engine.clearAll ();
	smoothingTimeMs = 50.0;
	maxBlockSize = 0;
	smoothingPole = 0.0;
	smoothingComplement = 0.0;
	return kResultOk;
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
	sampleRate = setup.sampleRate;
	maxBlockSize = setup.maxSamplesPerBlock;
	return AudioEffect::setupProcessing (setup);
}

tresult PLUGIN_API PlugProcessor::setActive (TBool state)
{
	if (!state)
	{
		workLeft.reset ();
		workRight.reset ();
		return kResultOk;
	}

	engine.clearState ();
	const auto bufferSize = static_cast<size_t> (maxBlockSize > 0 ? maxBlockSize : 0);
	workLeft.reset (new double[bufferSize] ());
	workRight.reset (new double[bufferSize] ());
	smoothingPole = std::exp ((1000.0 / smoothingTimeMs) * (-2.2 / sampleRate));
	smoothingComplement = 1.0 - smoothingPole;
	updateCoefficients (true);
	return kResultOk;
}

void PlugProcessor::updateCoefficients (bool start)
{
	engine.updateCoefficients (params, sampleRate);
	if (start)
		smoothedLevel = (1.0 - smoothingComplement) * engine.levelTarget / smoothingPole;
}

} // namespace kv
