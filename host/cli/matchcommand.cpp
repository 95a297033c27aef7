/*
 * Runs the match command. It reads the reference and source recordings, which must share one
 * sample rate. It reads the plug-in's record after the preset and settings as the starting point,
 * analyses both recordings behind one progress bar and passes both spectra to kv::matchTone. The
 * fitted record is loaded back into the plug-in, component first and controller second, so the
 * preset writer and the settings line both read the fitted state. The preset, CSV and plot each go
 * to a PendingOutputFile, and none is committed until all have been written. The report goes to
 * out and the missing-font warning to err.
 */
#include "matchcommand.h"

#include "audiofile.h"
#include "bandnames.h"
#include "commanderror.h"
#include "outputfile.h"
#include "pluginsession.h"
#include "progressbar.h"
#include "recordingspectrum.h"
#include "responseplot.h"
#include "textconvert.h"
#include "vstpresetio.h"

#include "match/enginecurves.h"
#include "match/tonematch.h"
#include "params/plugids.h"
#include "params/statestream.h"

#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace kvhost {

namespace {

// A progress bar is shown only when both recordings together run longer than this many seconds at
// the source's rate; at 48000 Hz that means more than 2,880,000 frames in total.
constexpr double kSecondsWorthAProgressBar = 60.0;
// Parameters are handed over while processing is set up, as a host does; the block size plays
// no part in the state.
constexpr int32 kSetupBlock = 512;

// Repeated --keep values add up, and each value may list several band names separated by commas.
// An unknown name stops the command with a usage error that quotes both the whole list and the
// offending name.
kv::MatchOptions matchOptions (const Arguments& arguments)
{
	kv::MatchOptions options;
	options.maxGainDb = arguments.number ("--max-gain", 16.0, 0.1, 16.0);
	for (const std::string& list : arguments.values ("--keep"))
	{
		std::istringstream names (list);
		std::string name;
		// getline yields no empty piece after a trailing comma, but two commas in a row pass an
		// empty name to bandByName.
		while (std::getline (names, name, ','))
		{
			const auto band = bandByName (name);
			if (!band)
				throw usageError ("--keep " + list + ": \"" + name + "\" is no band; expected names from "
				                  + kBandNameList + ", separated by commas");
			// The band's enumerator value indexes keep directly, so the enumeration's order must
			// follow the layout of keep.
			options.keep[static_cast<size_t> (*band)] = true;
		}
	}
	return options;
}

/** The record the plug-in holds after the preset and the settings: the kept bands' values. */
kv::PlugParams currentRecord (PluginSession& session, double sampleRate)
{
	// The class is checked first, so a bundle holding some other plug-in is refused before any
	// processing is set up.
	PluginInstance& plugin = session.plugin ();
	if (FUID (plugin.classId ()) != kv::kProcessorUID)
		throw failure ("match fits kv QUILL's bands; " + session.bundlePath () + " holds " + plugin.className ());
	// One start and stop lets start() flush the command-line settings into the processor, so the
	// state read next includes them as well as the preset.
	session.start (sampleRate, kSetupBlock, Vst::kSample32);
	session.stop ();
	// getState leaves the stream's position at its end, so the stream is rewound before
	// readPlugParams parses it. The || chain stops at the first step that fails.
	auto stream = owned (new MemoryStream);
	kv::PlugParams record;
	if (plugin.component ()->getState (stream) != kResultOk
	    || stream->seek (0, IBStream::kIBSeekSet, nullptr) != kResultOk
	    || kv::readPlugParams (stream, record) != kResultOk)
		throw failure ("the plug-in gave no state to start from");
	return record;
}

/** Loads the record into the plug-in as a host loads a state, component first, then controller. */
void loadRecord (PluginInstance& plugin, const kv::PlugParams& record)
{
	// The record is written in the same format that currentRecord parses, rewound and handed to
	// setState. The controller is synchronised afterwards so that its values, which settingsLine
	// and writePreset read, show the fitted state.
	auto stream = owned (new MemoryStream);
	if (kv::writePlugParams (stream, record) != kResultOk
	    || stream->seek (0, IBStream::kIBSeekSet, nullptr) != kResultOk
	    || plugin.component ()->setState (stream) != kResultOk
	    || plugin.syncControllerToComponent () != kResultOk)
		throw failure ("the plug-in refused the fitted state");
}

/** Every parameter as Title=Value in its units, as render takes it: switches by their text,
    the others as plain numbers. */
std::string settingsLine (Vst::IEditController* controller)
{
	std::string line;
	// Parameters whose info cannot be read are skipped, so the line may hold fewer entries than
	// getParameterCount.
	for (int32 i = 0; i < controller->getParameterCount (); ++i)
	{
		Vst::ParameterInfo info {};
		if (controller->getParameterInfo (i, info) != kResultOk)
			continue;
		const Vst::ParamValue value = controller->getParamNormalized (info.id);
		std::string text;
		// A stepCount of 1 is a two-state switch and is shown by its text. Every other parameter
		// goes through normalizedParamToPlain and "%.6g", so a plain value of 1000 prints as 1000
		// rather than as its normalized value.
		if (info.stepCount == 1)
		{
			Vst::String128 valueText {};
			controller->getParamStringByValue (info.id, value, valueText);
			text = toUtf8 (valueText);
		}
		else
		{
			char number[32];
			std::snprintf (number, sizeof number, "%.6g", controller->normalizedParamToPlain (info.id, value));
			text = number;
		}
		// Entries are separated by single spaces with none before the first, giving Title=Value
		// Title=Value.
		line += (line.empty () ? "" : " ") + toUtf8 (info.title) + "=" + text;
	}
	return line;
}

// Writes one row per entry of frequencies, reading the other four vectors at the same index, so
// each must be at least as long as frequencies. snprintf truncates any row longer than the
// 128-byte buffer.
std::vector<char> curvesCsv (const kv::MatchResult& result)
{
	std::string text = "frequency_hz,target_db,fitted_db,smoothed_fitted_db,weight\n";
	char row[128];
	for (size_t i = 0; i < result.frequencies.size (); ++i)
	{
		std::snprintf (row, sizeof row, "%.6g,%.4f,%.4f,%.4f,%g\n", result.frequencies[i], result.targetDb[i],
		               result.fittedDb[i], result.smoothedFittedDb[i], result.weights[i]);
		text += row;
	}
	return std::vector<char> (text.begin (), text.end ());
}

// Draws the fitted response on the plot's own frequency grid, recomputed from the fitted params by
// EngineCurves, against the third-octave target from the match.
void writePlot (const kv::MatchResult& result, const RecordingSpectrum& reference,
                const RecordingSpectrum& source, const std::string& title, const std::string& bundle,
                const PendingOutputFile& plot, std::ostream& err)
{
	// runMatch has already required the reference's rate to equal the source's, so either rate
	// serves here.
	const double rate = reference.spectrum.sampleRate;
	ResponseCurve fitted {title, rate, plotFrequencies (rate), {}, "fitted curve"};
	kv::EngineCurves curves (fitted.frequencies, rate);
	curves.design (result.params);
	fitted.gainsDb = curves.totalDb ();
	const ResponseCurve target {title, rate, result.frequencies, result.targetDb,
	                            "target: reference minus source, 1/3 octave"};

	SpectrumTraces spectra;
	// readSmoothed writes one value per frequency it is given, so both buffers are sized to the
	// fitted curve's grid before it is called. Both spectra are then read on the same axis as the
	// fitted curve.
	spectra.inputDb.resize (fitted.frequencies.size ());
	spectra.outputDb.resize (fitted.frequencies.size ());
	source.analyzer->readSmoothed (kv::SpectrumChannel::input, fitted.frequencies.data (),
	                               fitted.frequencies.size (), spectra.inputDb.data ());
	// The reference fills the output trace and the source the input trace, matching the names set
	// below.
	reference.analyzer->readSmoothed (kv::SpectrumChannel::input, fitted.frequencies.data (),
	                                  fitted.frequencies.size (), spectra.outputDb.data ());
	spectra.legend = "mean, level per 1/6 octave, " + kv::tiltText (kv::SpectrumAnalyzer::kTiltDbPerOctave);
	spectra.inputName = "source spectrum";
	spectra.outputName = "reference spectrum";

	// A missing font only produces a warning; the plot is still drawn, without labels.
	if (!findPlotFont (bundle))
		err << "warning: no DejaVuSans.ttf in the bundle's Resources or the system's fonts; the plot has no labels\n";
	// The PNG is written to the temporary path, and runMatch commits it together with the other
	// outputs.
	if (!drawResponsePlot (fitted, &spectra, &target).writePNG (plot.temporaryPath ()))
		throw failure ("cannot write " + plot.path ());
}

} // namespace

// The first list names the options that take a value and the second the flags, here only
// --no-progress.
Arguments parseMatchArguments (const std::vector<std::string>& arguments)
{
	return Arguments (arguments,
	                  {"--reference", "--output", "--plot", "--csv", "--max-gain", "--keep", "--bundle", "--preset"},
	                  {"--no-progress"});
}

void runMatch (const Arguments& arguments, std::ostream& out, std::ostream& err)
{
	const auto referencePath = arguments.value ("--reference");
	// SOURCE must be the one and only positional argument, and --reference is required.
	if (!referencePath || arguments.positionals ().size () != 1)
		throw usageError ("expected match --reference REF.wav SOURCE.wav [-o PRESET.vstpreset] [--plot PNG] [--csv FILE]");
	const std::string& sourcePath = arguments.positionals ().front ();
	const kv::MatchOptions requested = matchOptions (arguments);

	AudioFileReader referenceFile (*referencePath);
	AudioFileReader sourceFile (sourcePath);
	// The rates are compared exactly, so 44100 Hz against 48000 Hz stops here before any plug-in
	// is loaded.
	const double rate = sourceFile.sampleRate ();
	if (referenceFile.sampleRate () != rate)
		throw failure (*referencePath + " is at " + formatNumber (referenceFile.sampleRate ()) + " Hz and "
		               + sourcePath + " at " + formatNumber (rate) + " Hz: both must have the same sample rate");

	PluginSession session (arguments);
	kv::MatchOptions options = requested;
	// matchTone starts from this record, which holds the values of the kept bands.
	options.current = currentRecord (session, rate);

	// One bar covers both files: the source's analysis is offset by the reference's frame count,
	// so progress runs from 0 to total without a reset.
	const int64_t total = referenceFile.frames () + sourceFile.frames ();
	ProgressBar progress ("analysing", total,
	                      !arguments.flag ("--no-progress") && total > kSecondsWorthAProgressBar * rate);
	const RecordingSpectrum reference = analyseRecording (referenceFile, *referencePath, progress, 0);
	const RecordingSpectrum source = analyseRecording (sourceFile, sourcePath, progress, reference.frames);
	progress.finish ();

	// matchTone reports a failure through result.error rather than by throwing.
	const kv::MatchResult result = kv::matchTone (reference.spectrum, source.spectrum, options);
	if (!result.error.empty ())
		throw failure ("cannot match " + sourcePath + " to " + *referencePath + ": " + result.error);
	PluginInstance& plugin = session.plugin ();
	// The fitted record is loaded before any output is produced, because writePreset and
	// settingsLine read it from the plug-in.
	loadRecord (plugin, result.params);

	// Every file is complete before any takes its name.
	std::vector<std::unique_ptr<PendingOutputFile>> outputs;
	if (const auto path = arguments.value ("--output"))
	{
		std::vector<char> bytes;
		std::string error;
		// The preset bytes are produced before the PendingOutputFile exists, so a refused preset
		// leaves no temporary file behind.
		if (!writePreset (plugin, bytes, error))
			throw failure (error);
		outputs.push_back (std::make_unique<PendingOutputFile> (*path));
		outputs.back ()->writeContents (bytes);
	}
	if (const auto path = arguments.value ("--csv"))
	{
		outputs.push_back (std::make_unique<PendingOutputFile> (*path));
		outputs.back ()->writeContents (curvesCsv (result));
	}
	// The residual is formatted once and used both in the plot title and in the report.
	char residual[64];
	std::snprintf (residual, sizeof residual, "%.2f dB", result.residualDb);
	if (const auto path = arguments.value ("--plot"))
	{
		// The pending file is stored before writePlot runs, so if drawing throws, its destructor
		// removes the partial PNG.
		outputs.push_back (std::make_unique<PendingOutputFile> (*path));
		writePlot (result, reference, source,
		           "match: " + sourcePath + " towards " + *referencePath + ", residual " + residual,
		           session.bundlePath (), *outputs.back (), err);
	}
	// Commits start only after every output is complete. If a commit throws, the files not yet
	// committed lose their temporaries to their destructors, while files already committed stay in
	// place.
	for (const auto& output : outputs)
		output->commit ();

	// The first and last frequencies give the span the residual covers, and the upper end is
	// rounded for display.
	out << "matched " << sourcePath << " to " << *referencePath << " (" << source.frames << " and "
	    << reference.frames << " frames at " << formatNumber (rate) << " Hz)\n"
	    << "settings: " << settingsLine (plugin.controller ()) << "\n"
	    << "residual: " << residual << " (weighted RMS of the fitted curve, smoothed as the target is, minus the target, "
	    << formatNumber (result.frequencies.front ()) << " to " << formatNumber (std::round (result.frequencies.back ()))
	    << " Hz)\n";
	for (const auto& output : outputs)
		out << "wrote " << output->path () << "\n";
}

} // namespace kvhost
