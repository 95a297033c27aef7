// "render --spectrum": the mean spectra of a render's input and output, analysed with the
// editor's analyzer as the audio passes, then drawn on the response plot's axes with the
// plug-in's measured response on top.
#pragma once

#include "pluginsession.h"

#include "analyzer/spectrumanalyzer.h"

#include <string>
#include <vector>

namespace kvhost {

class RenderSpectrum
{
public:
	explicit RenderSpectrum (double sampleRate);

	/** One rendered block: interleaved input of inputChannels, interleaved stereo output. */
	void add (const double* input, int inputChannels, const double* stereoOutput, int64_t frames);

	/** Measures the session's response at the same settings and writes the picture; throws
	    CommandError. The session must be stopped. */
	void writePlot (PluginSession& session, int32 maxBlockSize, int32 symbolicSampleSize,
	                const std::string& path, std::ostream& err);

private:
	kv::SpectrumAnalyzer analyzer;
	std::vector<float> inputMono;
	std::vector<float> outputMono;
};

} // namespace kvhost
