// Stereo audio buffers and the ProcessData that carries them into IAudioProcessor::process,
// in 32-bit or 64-bit samples, with separate or shared (in-place) input and output.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <vector>

namespace kvhost {

using namespace Steinberg;

class ProcessBuffers
{
public:
	ProcessBuffers (int32 symbolicSampleSize, int32 maxSamples, int32 channels = 2,
	                bool inPlace = false);

	ProcessBuffers (const ProcessBuffers&) = delete;
	ProcessBuffers& operator= (const ProcessBuffers&) = delete;

	int32 sampleSize () const { return symbolicSampleSize; }
	int32 channels () const { return channelCount; }
	int32 capacity () const { return maxSamples; }

	/** Input and output sample access as doubles (a 32-bit buffer converts). */
	void setInput (int32 channel, int32 index, double value);
	double input (int32 channel, int32 index) const;
	double output (int32 channel, int32 index) const;

	/** Raw channel pointers, for byte-exact comparisons. */
	void* inputChannel (int32 channel) const;
	void* outputChannel (int32 channel) const;

	/** ProcessData for a block of numSamples (at most capacity()), with the given changes. */
	Vst::ProcessData& data (int32 numSamples, Vst::IParameterChanges* changes = nullptr,
	                        uint64 inputSilenceFlags = 0);

private:
	void* channelPointer (const std::vector<std::vector<char>>& storage, int32 channel) const;

	int32 symbolicSampleSize;
	int32 maxSamples;
	int32 channelCount;
	bool inPlace;
	std::vector<std::vector<char>> inputStorage;
	std::vector<std::vector<char>> outputStorage;
	std::vector<void*> inputPointers;
	std::vector<void*> outputPointers;
	Vst::AudioBusBuffers inputBus {};
	Vst::AudioBusBuffers outputBus {};
	Vst::ProcessData processData {};
};

} // namespace kvhost
