// The long-term spectrum of a whole recording, as the tone match takes it: the mean of all
// channels fed to the editor's analyzer averaging every analysis.
#pragma once

#include "audiofile.h"
#include "progressbar.h"

#include "analyzer/spectrumanalyzer.h"
#include "match/tonematch.h"

#include <memory>
#include <string>

namespace kvhost {

struct RecordingSpectrum
{
	std::unique_ptr<kv::SpectrumAnalyzer> analyzer;  // the recording on its input channel
	kv::LongTermSpectrum spectrum;
	int64_t frames = 0;
};

/** Reads the whole file (progress counts its frames from `done` on). Throws a failure when the
    file ends before the frames its header promises, is silent, or is shorter than one analysis. */
RecordingSpectrum analyseRecording (AudioFileReader& file, const std::string& name,
                                    ProgressBar& progress, int64_t done);

} // namespace kvhost
