/*
 * Collects a render's audio into an averaging spectrum analyzer: the input's mono mix on its input
 * channel and the output's on its output channel. writePlot then starts the stopped session at the
 * analyzer's rate, records an impulse response, and stops the session again. It computes the
 * response curve and reads both averaged spectra at the curve's frequencies as traces. The picture
 * goes to a pending file that is committed only after the PNG write succeeds.
 */
#include "renderspectrum.h"

#include "blockrunner.h"
#include "commanderror.h"
#include "outputfile.h"
#include "responsemeasurement.h"
#include "responseplot.h"
#include "textconvert.h"

#include <ostream>

namespace kvhost {

RenderSpectrum::RenderSpectrum (double sampleRate)
{
	analyzer.configure (sampleRate, kv::SpectrumHold::average);
}

void RenderSpectrum::add (const double* input, int inputChannels, const double* stereoOutput, int64_t frames)
{
	// The scratch buffers follow each block's frame count.
	inputMono.resize (static_cast<size_t> (frames));
	outputMono.resize (static_cast<size_t> (frames));
	for (int64_t i = 0; i < frames; ++i)
	{
		// (L + R) / 2, as the editor's analyzer takes it; a mono input feeds both channels.
		const double* in = input + i * inputChannels;
		// For example, L 0.2 and R 0.4 give 0.3; a mono sample is taken as it is, the same as two
		// equal channels averaged.
		inputMono[static_cast<size_t> (i)] = static_cast<float> (inputChannels == 1 ? in[0] : 0.5 * (in[0] + in[1]));
		outputMono[static_cast<size_t> (i)] = static_cast<float> (0.5 * (stereoOutput[2 * i] + stereoOutput[2 * i + 1]));
	}
	analyzer.feed (inputMono.data (), outputMono.data (), static_cast<size_t> (frames));
}

void RenderSpectrum::writePlot (PluginSession& session, int32 maxBlockSize, int32 symbolicSampleSize,
                                const std::string& path, std::ostream& err)
{
	const double sampleRate = analyzer.sampleRate ();
	// start is called here, which is why the session must be stopped on entry; it is stopped again
	// before plotCurve reads the settings.
	session.start (sampleRate, maxBlockSize, symbolicSampleSize);
	BlockRunner runner (session.plugin (), sampleRate, symbolicSampleSize, maxBlockSize);
	const ImpulseResponse response (runner, sampleRate, ImpulseResponse::lengthFor (sampleRate));
	session.stop ();

	const ResponseCurve curve = plotCurve (response, session, sampleRate);

	SpectrumTraces spectra;
	spectra.inputDb.resize (curve.frequencies.size ());
	spectra.outputDb.resize (curve.frequencies.size ());
	// Both traces are sampled at exactly the curve's frequencies, so the spectra and the response
	// share the same x values.
	analyzer.readSmoothed (kv::SpectrumChannel::input, curve.frequencies.data (), curve.frequencies.size (),
	                       spectra.inputDb.data ());
	analyzer.readSmoothed (kv::SpectrumChannel::output, curve.frequencies.data (), curve.frequencies.size (),
	                       spectra.outputDb.data ());
	spectra.legend = "mean of the render, level per 1/6 octave, " + kv::tiltText (kv::SpectrumAnalyzer::kTiltDbPerOctave);

	// A missing font only warns; the plot is still written, without labels.
	if (!findPlotFont (session.bundlePath ()))
		err << "warning: no DejaVuSans.ttf in the bundle's Resources or the system's fonts; the plot has no labels\n";
	PendingOutputFile plot (path);
	// A failed PNG write throws before commit, so nothing is published at path.
	if (!drawResponsePlot (curve, &spectra).writePNG (plot.temporaryPath ()))
		throw failure ("cannot write " + path);
	plot.commit ();
}

} // namespace kvhost
