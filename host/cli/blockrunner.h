// Runs audio through the plug-in's processor block by block, as a host's audio thread does:
// interleaved input of one or two channels in, stereo interleaved output out, in the sample size
// the processor was set up for, with a process context that advances with the blocks.
#pragma once

#include "plugininstance.h"
#include "processbuffers.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace kvhost {

class BlockRunner
{
public:
	BlockRunner (PluginInstance& plugin, double sampleRate, int32 symbolicSampleSize, int32 maxBlockSize);

	int32 maxBlockSize () const { return buffers.capacity (); }

	/** Processes up to maxBlockSize() frames; a mono input feeds both input channels. Throws a
	    failure when the processor reports an error. */
	void process (const double* input, int inputChannels, double* stereoOutput, int32 frames);

private:
	PluginInstance& plugin;
	ProcessBuffers buffers;
	Vst::ProcessContext context {};
};

} // namespace kvhost
