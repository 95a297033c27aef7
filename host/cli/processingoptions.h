// The options that set up processing, the same for every command that processes audio:
// --precision 32|64, --block N and --rate HZ.
#pragma once

#include "arguments.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace kvhost {

/** The symbolic sample size of --precision, or fallback when it is absent. */
Steinberg::int32 sampleSizeOption (const Arguments& arguments, Steinberg::int32 fallback);
/** Samples per block of --block, 512 when absent. */
Steinberg::int32 blockSizeOption (const Arguments& arguments);
/** The sample rate of --rate, 48000 Hz when absent. */
double sampleRateOption (const Arguments& arguments);

inline int sampleBits (Steinberg::int32 symbolicSampleSize)
{
	return symbolicSampleSize == Steinberg::Vst::kSample64 ? 64 : 32;
}

} // namespace kvhost
