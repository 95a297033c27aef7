/*
 * Reads a recording in chunks of 4096 frames and averages each frame's channels into one mono
 * signal. That signal is fed to a spectrum analyzer configured to average. The long-term spectrum
 * is then taken from the analyzer's input channel. The result keeps the analyzer with the spectrum
 * and the frame count.
 */
#include "recordingspectrum.h"

#include "commanderror.h"
#include "textconvert.h"

#include <cmath>
#include <vector>

namespace kvhost {

namespace {
constexpr int64_t kReadFrames = 4096;
} // namespace

RecordingSpectrum analyseRecording (AudioFileReader& file, const std::string& name,
                                    ProgressBar& progress, int64_t done)
{
	RecordingSpectrum recording;
	recording.analyzer = std::make_unique<kv::SpectrumAnalyzer> ();
	recording.analyzer->configure (file.sampleRate (), kv::SpectrumHold::average);
	const size_t window = kv::SpectrumAnalyzer::fftSizeFor (file.sampleRate ());
	// Checked before any reading: a file with fewer frames than fftSizeFor's window at its rate
	// fails, and the message names both counts.
	if (file.frames () < static_cast<int64_t> (window))
		throw failure (name + " is shorter than one analysis window (" + std::to_string (file.frames ())
		               + " frames; the analysis takes " + std::to_string (window) + " at "
		               + formatNumber (file.sampleRate ()) + " Hz)");

	const int channels = file.channels ();
	std::vector<double> interleaved (static_cast<size_t> (kReadFrames * channels));
	std::vector<float> mono (static_cast<size_t> (kReadFrames));
	bool sound = false;
	// The loop ends when read returns 0 frames; the last chunk may hold fewer than 4096.
	while (const int64_t frames = file.read (interleaved.data (), kReadFrames))
	{
		// The mean of the channels, as the editor's analyzer takes (L + R) / 2.
		for (int64_t i = 0; i < frames; ++i)
		{
			double sum = 0.0;
			for (int c = 0; c < channels; ++c)
			{
				const double sample = interleaved[static_cast<size_t> (i * channels + c)];
				sum += sample;
				// A nonzero sample in any channel counts as sound, even when the channel mean
				// cancels to zero.
				sound = sound || sample != 0.0;
			}
			mono[static_cast<size_t> (i)] = static_cast<float> (sum / channels);
		}
		// The same mono buffer goes in both analyzer arguments; the spectrum is later read from
		// the input channel only.
		recording.analyzer->feed (mono.data (), mono.data (), static_cast<size_t> (frames));
		recording.frames += frames;
		// Progress is done plus this file's frames, so one bar can span several recordings
		// analysed in turn.
		progress.update (done + recording.frames);
	}
	if (!sound)
		throw failure (name + " is silent: there is no tone to match");
	recording.spectrum = kv::longTermSpectrum (*recording.analyzer, kv::SpectrumChannel::input);
	return recording;
}

} // namespace kvhost
