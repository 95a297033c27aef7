/*
 * Runs the render command. openInput picks the test signal or an audio file, and the options
 * choose block size, precision, output format and an optional listen band. A PluginSession started
 * at the source's rate drives a BlockRunner. Each block read from the source is processed to
 * stereo, written, and handed to the optional spectrum and loudness collectors while the progress
 * bar advances. Afterwards the session stops, the WAV is closed and committed, and the spectrum
 * plot, which restarts the session to measure the response, comes last before the report.
 */
#include "rendercommand.h"

#include "audiofile.h"
#include "bandnames.h"
#include "blockrunner.h"
#include "commanderror.h"
#include "outputfile.h"
#include "pluginsession.h"
#include "processingoptions.h"
#include "progressbar.h"
#include "renderloudness.h"
#include "renderspectrum.h"
#include "testsignal.h"
#include "textconvert.h"

#include "params/peermessages.h"

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace kvhost {

namespace {

constexpr double kDefaultTestSeconds = 6.0;
// Renders shorter than this finish before a progress bar would be worth drawing.
constexpr double kSecondsWorthAProgressBar = 60.0;

// What the source decides for the render: the default output format, whether 64-bit processing is
// the default, and how the report names the input.
struct RenderInput
{
	std::unique_ptr<AudioSource> source;
	int sampleFormat;  // of the output by default
	bool needsDoublePrecision;
	std::string description;
};

RenderInput openInput (const Arguments& arguments)
{
	const auto& positionals = arguments.positionals ();
	// More than one positional is refused; none selects the test signal.
	if (positionals.size () > 1)
		throw usageError ("render takes one input file, not " + std::to_string (positionals.size ()));
	if (positionals.empty ())
	{
		const double rate = sampleRateOption (arguments);
		// The test signal's length defaults to 6 seconds, bounded to 0.1 through 3600, at the
		// --rate given or its default.
		const double seconds = arguments.number ("--seconds", kDefaultTestSeconds, 0.1, 3600.0);
		return {std::make_unique<TestSignal> (rate, seconds), sampleFormatByName ("float"), false,
		        "the test signal (pink noise, then a sine sweep)"};
	}
	// A file brings its own rate and length, so these options are refused with a file rather than
	// ignored.
	if (arguments.value ("--rate") || arguments.value ("--seconds"))
		throw usageError ("--rate and --seconds set up the test signal; an input file has its own");

	auto file = std::make_unique<AudioFileReader> (positionals.front ());
	// Only 1 or 2 channels; a 5.1 file, for example, fails naming its 6 channels.
	if (file->channels () != 1 && file->channels () != 2)
		throw failure (positionals.front () + " has " + std::to_string (file->channels ()) +
		               " channels; accepted are 2 (stereo) and 1 (mono, fed to both channels)");
	const int format = file->sampleFormat ();
	// The output format follows the input's through wavSampleFormatFor, and needsDoublePrecision
	// selects the default processing precision.
	return {std::move (file), wavSampleFormatFor (format), needsDoublePrecision (format), positionals.front ()};
}

/** The band index --listen names, none without the option. */
std::optional<int> listenBandOption (const Arguments& arguments)
{
	const auto name = arguments.value ("--listen");
	if (!name)
		return std::nullopt;
	// An unknown band name is a usage error that lists the accepted names.
	if (const auto band = bandByName (*name))
		return band;
	throw usageError ("--listen " + *name + ": expected " + kBandNameList);
}

int outputFormatOption (const Arguments& arguments, int fallback)
{
	const auto name = arguments.value ("--format");
	if (!name)
		return fallback;
	// A zero result counts as an unknown name and falls through to the usage error.
	if (const int format = sampleFormatByName (*name))
		return format;
	throw usageError ("--format " + *name + ": expected pcm16, pcm24, pcm32, float or double");
}

} // namespace

Arguments parseRenderArguments (const std::vector<std::string>& arguments)
{
	// --no-progress and --loudness, read later with flag, are in the second list; the first list
	// holds the options read with value.
	return Arguments (arguments,
	                  {"--output", "--bundle", "--preset", "--precision", "--block", "--format", "--rate",
	                   "--seconds", "--spectrum", "--listen"},
	                  {"--no-progress", "--loudness"});
}

void runRender (const Arguments& arguments, std::ostream& out, std::ostream& err)
{
	const auto outputPath = arguments.value ("--output");
	// Checked first, so a missing -o fails before the input is opened or the plug-in loaded.
	if (!outputPath)
		throw usageError ("render needs an output file: -o OUTPUT.wav");
	const int32 block = blockSizeOption (arguments);
	RenderInput input = openInput (arguments);
	// Precision defaults to 64 bits only for inputs that need it; --precision overrides the
	// default either way.
	const int32 sampleSize =
	    sampleSizeOption (arguments, input.needsDoublePrecision ? Vst::kSample64 : Vst::kSample32);
	const int outputFormat = outputFormatOption (arguments, input.sampleFormat);
	const std::optional<int> listenBand = listenBandOption (arguments);
	AudioSource& source = *input.source;

	PluginSession session (arguments);
	// The session runs at the source's rate, which for a file is the rate in its header.
	session.start (source.sampleRate (), block, sampleSize);
	// The request the editor's listen gesture sends, over the same connection; the first
	// block fades into the band's sound as it does in the editor.
	if (listenBand &&
	    session.plugin ().notifyComponent (kv::kListenMessage, kv::kListenBandAttribute, *listenBand) != kResultOk)
		throw failure (std::string ("--listen ") + kBandNames[*listenBand] +
		               ": the plug-in took no listen request (only kv QUILL listens to a band)");
	BlockRunner runner (session.plugin (), source.sampleRate (), sampleSize, block);

	PendingOutputFile output (*outputPath);
	// The writer fills the temporary path, and the file appears at output.path () only on commit.
	// The rate is truncated to an integer for the WAV header.
	AudioFileWriter writer (output.temporaryPath (), output.path (),
	                        static_cast<int> (source.sampleRate ()), 2, outputFormat);
	// Drawn only for sources longer than 60 seconds: at 48000 Hz, more than 2880000 frames.
	ProgressBar progress ("rendering", source.frames (),
	                      !arguments.flag ("--no-progress") &&
	                          source.frames () > kSecondsWorthAProgressBar * source.sampleRate ());
	// The input buffer holds block frames of the source's channels; the processed buffer is always
	// interleaved stereo.
	std::vector<double> in (static_cast<size_t> (block) * source.channels ());
	std::vector<double> processed (static_cast<size_t> (block) * 2);
	const auto spectrumPath = arguments.value ("--spectrum");
	std::unique_ptr<RenderSpectrum> spectrum;
	if (spectrumPath)
		spectrum = std::make_unique<RenderSpectrum> (source.sampleRate ());
	std::unique_ptr<RenderLoudness> loudness;
	if (arguments.flag ("--loudness"))
		loudness = std::make_unique<RenderLoudness> (source.sampleRate ());
	int64_t done = 0;
	// read fills at most block frames and returns 0 at the end; a short last block is processed at
	// its own length.
	while (const int64_t frames = source.read (in.data (), block))
	{
		runner.process (in.data (), source.channels (), processed.data (), static_cast<int32> (frames));
		writer.write (processed.data (), frames);
		// The collectors get the unprocessed input together with the output of the same block.
		if (spectrum)
			spectrum->add (in.data (), source.channels (), processed.data (), frames);
		if (loudness)
			loudness->add (in.data (), source.channels (), processed.data (), frames);
		done += frames;
		progress.update (done);
	}
	// Order matters here. The bar is erased before the report, and the session is stopped before
	// writePlot, which starts it again. The writer closes before commit.
	progress.finish ();
	session.stop ();
	writer.close ();
	output.commit ();
	if (spectrum)
		spectrum->writePlot (session, block, sampleSize, *spectrumPath, err);

	out << "rendered " << input.description << (source.channels () == 1 ? " (mono, fed to both channels)" : "")
	    << ": " << done << " frames at " << formatNumber (source.sampleRate ()) << " Hz, "
	    << sampleBits (sampleSize) << "-bit processing in blocks of " << block << "\n"
	    << "settings: " << session.settingsText () << "\n";
	if (listenBand)
		out << "listening to " << kBandNames[*listenBand] << ": the input through the band's filter\n";
	out << "wrote " << output.path () << " (" << sampleFormatName (outputFormat) << ", stereo)\n";
	if (loudness)
		loudness->print (out);
	if (spectrumPath)
		out << "wrote " << *spectrumPath << " (spectra of input and output, response on top)\n";
	// Only the count is reported; the output format decides whether samples beyond full scale were
	// clipped.
	if (writer.clippedSamples () > 0)
		err << "warning: " << writer.clippedSamples () << " samples exceeded full scale and were clipped; --format float keeps them\n";
}

} // namespace kvhost
