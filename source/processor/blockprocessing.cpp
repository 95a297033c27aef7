// The real-time path: parameter changes, silence, bypass, listening to a band, the sample loops
// and the analyzer's copy of each block. Nothing here allocates, locks or waits.
#include "params/parameters.h"
#include "processor/plugprocessor.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

using Vst::AudioBusBuffers;

size_t bytesPerSample (int32 symbolicSampleSize)
{
	return symbolicSampleSize == Vst::kSample64 ? sizeof (Vst::Sample64) : sizeof (Vst::Sample32);
}

/** Both buses carry at least a stereo pair with real channel buffers. */
bool hasStereoPair (const AudioBusBuffers& bus)
{
	return bus.numChannels >= 2 && bus.channelBuffers32 && bus.channelBuffers32[0] &&
	       bus.channelBuffers32[1];
}

/** Clears every output channel that is not the very buffer of the same input channel. */
void clearOutputs (const AudioBusBuffers* input, const AudioBusBuffers& output, size_t bytes)
{
	if (!output.channelBuffers32)
		return;
	for (int32 c = 0; c < output.numChannels; ++c)
	{
		void* out = output.channelBuffers32[c];
		const bool shared = input && input->channelBuffers32 && c < input->numChannels &&
		                    input->channelBuffers32[c] == out;
		if (out && !shared)
			std::memset (out, 0, bytes);
	}
}

/** Copies input channel c to output channel c where they differ; outputs without an input
    channel are cleared. */
void copyInputToOutput (const AudioBusBuffers& input, const AudioBusBuffers& output, size_t bytes)
{
	const int32 shared = std::min (input.numChannels, output.numChannels);
	for (int32 c = 0; c < shared; ++c)
		if (input.channelBuffers32[c] != output.channelBuffers32[c])
			std::memmove (output.channelBuffers32[c], input.channelBuffers32[c], bytes);
	for (int32 c = shared; c < output.numChannels; ++c)
		if (output.channelBuffers32[c])
			std::memset (output.channelBuffers32[c], 0, bytes);
}

/** The flags of the channels whose every sample is exactly zero (the first 64 channels). */
template <typename Sample>
uint64 silentChannels (Sample* const* channels, int32 numChannels, int32 numSamples)
{
	uint64 flags = 0;
	for (int32 c = 0; c < std::min (numChannels, int32 (64)); ++c)
	{
		const Sample* samples = channels[c];
		if (samples && std::all_of (samples, samples + numSamples, [] (Sample x) { return x == 0; }))
			flags |= uint64 (1) << c;
	}
	return flags;
}

} // namespace

tresult PLUGIN_API PlugProcessor::process (Vst::ProcessData& data)
{
	bool recordChanged = takeLoadedState ();
	if (data.inputParameterChanges && applyParameterChanges (*data.inputParameterChanges))
	{
		// Every update recomputes everything from params and the block's samples see only the
		// last result, so one update after all queues equals one after each queue.
		updateCoefficients (false);
		recordChanged = true;
	}
	if (recordChanged)
		snapshot.publish ({params, appliedGeneration});
	// The listen request is read once per block, after the block's settings: the heard band
	// follows them from its first sample. Bypass plays the input, never a band.
	if (params.bypass)
		listener.stop ();
	else
		listener.follow (listenRequest.load (std::memory_order_relaxed), engine);

	if (data.numInputs == 0 || data.numOutputs == 0 || !data.inputs || !data.outputs)
		return kResultOk;
	if (data.numSamples <= 0)
		return kResultOk;

	const AudioBusBuffers& input = data.inputs[0];
	AudioBusBuffers& output = data.outputs[0];
	// The block's own sample size decides both the loop and the byte counts.
	const size_t sampleBytes = static_cast<size_t> (data.numSamples) * bytesPerSample (data.symbolicSampleSize);

	// A host that hands over fewer than two channels or missing buffers, or calls before
	// activation, gets cleared outputs; the filters stay as they are.
	if (!hasStereoPair (input) || !hasStereoPair (output) || !workLeft || !workRight)
	{
		clearOutputs (&input, output, sampleBytes);
		return kResultOk;
	}

	// Silence only when every input channel is flagged; a single silent channel still holds
	// valid zeros and is processed with the other one.
	const uint64 allChannels = input.numChannels >= 64 ? ~uint64 (0) : (uint64 (1) << input.numChannels) - 1;
	tapping = analyzerTap.isRead ();
	if (input.silenceFlags != 0 && (input.silenceFlags & allChannels) == allChannels)
	{
		// Filters still ringing from earlier sound decay as they would for unflagged zeros;
		// cutting them off would click, and freezing them would play the old ringing into the
		// next sound. A band being listened to is heard through its own filter as well.
		if (!params.bypass && (engine.isRinging () || listener.isSounding ()))
		{
			ringOut (output, data.numSamples, data.symbolicSampleSize, sampleBytes);
			return kResultOk;
		}
		output.silenceFlags = input.silenceFlags;
		clearOutputs (&input, output, sampleBytes);
		if (tapping)
			analyzerTap.takeSilence (data.numSamples);
		return kResultOk;
	}
	output.silenceFlags = 0;

	if (params.bypass)
	{
		copyInputToOutput (input, output, sampleBytes);
		if (tapping && data.symbolicSampleSize == Vst::kSample64)
			analyzerTap.takeUnchanged (output.channelBuffers64[0], output.channelBuffers64[1], data.numSamples);
		else if (tapping)
			analyzerTap.takeUnchanged (output.channelBuffers32[0], output.channelBuffers32[1], data.numSamples);
		return kResultOk;
	}

	if (data.symbolicSampleSize == Vst::kSample64)
		processBlock64 (input.channelBuffers64, output.channelBuffers64, data.numSamples);
	else
		processBlock32 (input.channelBuffers32, output.channelBuffers32, data.numSamples);
	return kResultOk;
}

void PlugProcessor::ringOut (Vst::AudioBusBuffers& output, int32 numSamples, int32 sampleSize,
                             size_t sampleBytes)
{
	// Zeros are the input: the outputs are cleared (the host's silent input is never read, even
	// where it shares the outputs' buffers) and processed in place.
	clearOutputs (nullptr, output, sampleBytes);
	if (sampleSize == Vst::kSample64)
	{
		processBlock64 (output.channelBuffers64, output.channelBuffers64, numSamples);
		output.silenceFlags = silentChannels (output.channelBuffers64, output.numChannels, numSamples);
	}
	else
	{
		processBlock32 (output.channelBuffers32, output.channelBuffers32, numSamples);
		output.silenceFlags = silentChannels (output.channelBuffers32, output.numChannels, numSamples);
	}
}

bool PlugProcessor::applyParameterChanges (Vst::IParameterChanges& changes)
{
	bool anyQueue = false;
	const int32 count = changes.getParameterCount ();
	for (int32 i = 0; i < count; ++i)
	{
		Vst::IParamValueQueue* queue = changes.getParameterData (i);
		if (!queue)
			continue;
		anyQueue = true;
		const int32 points = queue->getPointCount ();
		const Vst::ParamID id = queue->getParameterId ();
		int32 offset = 0;
		Vst::ParamValue value = 0.0;
		// Every change takes effect at the block's first sample, with the queue's last value.
		if (points > 0 && queue->getPoint (points - 1, offset, value) == kResultOk)
			storeParameterValue (params, id, value);
	}
	return anyQueue;
}

void PlugProcessor::processBlock32 (Vst::Sample32** inputs, Vst::Sample32** outputs, int32 numSamples)
{
	processBlock (inputs, outputs, numSamples);
}

void PlugProcessor::processBlock64 (Vst::Sample64** inputs, Vst::Sample64** outputs, int32 numSamples)
{
	processBlock (inputs, outputs, numSamples);
}

template <typename Sample>
void PlugProcessor::processBlock (Sample** inputs, Sample** outputs, int32 numSamples)
{
	double* left = workLeft.get ();
	double* right = workRight.get ();
	// The target's share of every level step is the same product throughout the block.
	OutputRamp ramp {engine.levelTarget * smoothingComplement, smoothingPole, smoothedLevel};
	const bool listening = listener.isSounding ();
	// Blocks longer than the work buffers run in pieces; the filters and the smoother carry
	// their state across, so the result equals one long block.
	for (int32 start = 0; start < numSamples; start += workCapacity)
	{
		const int32 n = std::min (workCapacity, numSamples - start);
		const Sample* inLeft = inputs[0] + start;
		const Sample* inRight = inputs[1] + start;
		for (int32 i = 0; i < n; ++i)
		{
			left[i] = inLeft[i];
			right[i] = inRight[i];
		}
		// The input is taken before the outputs are written: they may share the buffers.
		if (tapping)
			analyzerTap.takeInput (inLeft, inRight, n);
		if (listening)
			listener.takeInput (inLeft, inRight, n);
		// The equaliser runs on every sample, heard or not, so that it plays on exactly as if
		// nobody had listened once the fade back ends.
		const OutputRamp pieceStart = ramp;
		engine.runActiveSlots (left, right, outputs[0] + start, outputs[1] + start, n, ramp);
		if (listening)
			listener.mixInto (outputs[0] + start, outputs[1] + start, n, pieceStart);
		if (tapping)
			analyzerTap.takeOutput (outputs[0] + start, outputs[1] + start, n);
	}
	smoothedLevel = ramp.level;
}

} // namespace kv
