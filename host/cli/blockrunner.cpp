/*
 * Feeds interleaved input into the processor's buffers and makes one process call, with a context
 * that stays playing and whose project time advances by each block. It then interleaves the two
 * output channels.
 */
#include "blockrunner.h"

#include "commanderror.h"

namespace kvhost {

BlockRunner::BlockRunner (PluginInstance& plugin, double sampleRate, int32 symbolicSampleSize,
                          int32 maxBlockSize)
: plugin (plugin), buffers (symbolicSampleSize, maxBlockSize)
{
	context.state = Vst::ProcessContext::kPlaying;
	context.sampleRate = sampleRate;
}

void BlockRunner::process (const double* input, int inputChannels, double* stereoOutput, int32 frames)
{
	for (int32 i = 0; i < frames; ++i)
		for (int32 c = 0; c < 2; ++c)
			buffers.setInput (c, i, input[i * inputChannels + (inputChannels == 1 ? 0 : c)]);

	Vst::ProcessData& data = buffers.data (frames);
	data.processContext = &context;
	if (plugin.processor ()->process (data) != kResultOk)
		throw failure ("the plug-in failed to process a block of " + std::to_string (frames) + " samples");
	// Advances only after a successful block, so a failure leaves the time where the failed block
	// began.
	context.projectTimeSamples += frames;

	for (int32 i = 0; i < frames; ++i)
		for (int32 c = 0; c < 2; ++c)
			stereoOutput[2 * i + c] = buffers.output (c, i);
}

} // namespace kvhost
