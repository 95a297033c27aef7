// "render --loudness": the integrated loudness (ITU-R BS.1770, gated) and the sample peak of a
// render's input and output, measured by the editor's own loudness code as the audio passes.
#pragma once

#include "loudness/gatedloudness.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace kvhost {

class RenderLoudness
{
public:
	explicit RenderLoudness (double sampleRate);

	/** One rendered block: interleaved input of inputChannels (mono is measured as it is played,
	    on both channels), interleaved stereo output. */
	void add (const double* input, int inputChannels, const double* stereoOutput, int64_t frames);

	/** One line per side: integrated loudness in LUFS and sample peak in dBFS. */
	void print (std::ostream& out) const;

private:
	struct Side
	{
		kv::GatedLoudness loudness {kv::GatedLoudness::kWholeSignal};
		double peak = 0.0;

		void add (const double* stereo, int64_t frames, double sampleRate);
	};

	double rate;
	Side input;
	Side output;
	std::vector<double> inputStereo;
};

} // namespace kvhost
