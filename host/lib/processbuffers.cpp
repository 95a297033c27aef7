/*
 * Owns one byte buffer per channel, sized for the capacity in 32-bit or 64-bit samples, plus the
 * pointer arrays the plug-in reads its channels through, built once in the constructor. data fills
 * the two bus records and the ProcessData that point into these members and returns a reference to
 * the member, so the object must outlive each process call; copying is deleted for the same
 * reason. In place, output pointers alias the input buffers.
 */
#include "processbuffers.h"

namespace kvhost {

namespace {

size_t bytesPerSample (int32 symbolicSampleSize)
{
	return symbolicSampleSize == Vst::kSample64 ? sizeof (double) : sizeof (float);
}

} // namespace

ProcessBuffers::ProcessBuffers (int32 symbolicSampleSize, int32 maxSamples, int32 channels,
                                bool inPlace)
: symbolicSampleSize (symbolicSampleSize)
, maxSamples (maxSamples)
, channelCount (channels)
, inPlace (inPlace)
{
	// Example: 64-bit samples and a capacity of 512 give 8 × 512 = 4096 bytes per channel.
	const size_t bytes = bytesPerSample (symbolicSampleSize) * static_cast<size_t> (maxSamples);
	inputStorage.assign (static_cast<size_t> (channels), std::vector<char> (bytes));
	if (!inPlace)
		outputStorage.assign (static_cast<size_t> (channels), std::vector<char> (bytes));
	// The pointers stay valid because the storage is never resized after this point.
	for (int32 c = 0; c < channels; ++c)
	{
		inputPointers.push_back (inputChannel (c));
		outputPointers.push_back (outputChannel (c));
	}
}

void* ProcessBuffers::channelPointer (const std::vector<std::vector<char>>& storage,
                                      int32 channel) const
{
	return const_cast<char*> (storage[static_cast<size_t> (channel)].data ());
}

void* ProcessBuffers::inputChannel (int32 channel) const
{
	return channelPointer (inputStorage, channel);
}

void* ProcessBuffers::outputChannel (int32 channel) const
{
	// In place, output reads back whatever the processor wrote over the input.
	return channelPointer (inPlace ? inputStorage : outputStorage, channel);
}

// No bounds check: channel must be below channels() and index below capacity().
void ProcessBuffers::setInput (int32 channel, int32 index, double value)
{
	if (symbolicSampleSize == Vst::kSample64)
		static_cast<double*> (inputChannel (channel))[index] = value;
	else
		static_cast<float*> (inputChannel (channel))[index] = static_cast<float> (value);
}

double ProcessBuffers::input (int32 channel, int32 index) const
{
	if (symbolicSampleSize == Vst::kSample64)
		return static_cast<const double*> (inputChannel (channel))[index];
	return static_cast<const float*> (inputChannel (channel))[index];
}

double ProcessBuffers::output (int32 channel, int32 index) const
{
	if (symbolicSampleSize == Vst::kSample64)
		return static_cast<const double*> (outputChannel (channel))[index];
	return static_cast<const float*> (outputChannel (channel))[index];
}

Vst::ProcessData& ProcessBuffers::data (int32 numSamples, Vst::IParameterChanges* changes,
                                        uint64 inputSilenceFlags)
{
	inputBus.numChannels = channelCount;
	inputBus.silenceFlags = inputSilenceFlags;
	// AudioBusBuffers holds the 32-bit and 64-bit channel arrays in one union, so this assignment
	// serves both sample sizes.
	inputBus.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (inputPointers.data ());
	outputBus.numChannels = channelCount;
	// Reset each block, since the plug-in may set output silence flags.
	outputBus.silenceFlags = 0;
	outputBus.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (outputPointers.data ());

	// Clearing first drops every field a previous call or the plug-in may have left, such as
	// output parameter changes or events.
	processData = {};
	processData.processMode = Vst::kRealtime;
	processData.symbolicSampleSize = symbolicSampleSize;
	processData.numSamples = numSamples;
	processData.numInputs = 1;
	processData.numOutputs = 1;
	processData.inputs = &inputBus;
	processData.outputs = &outputBus;
	processData.inputParameterChanges = changes;
	return processData;
}

} // namespace kvhost
