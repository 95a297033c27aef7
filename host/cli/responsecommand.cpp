/*
 * Runs the response command. All options and --at frequencies are checked before the plug-in is
 * loaded. A started session then records an impulse response and is stopped, and the curve is
 * evaluated at the plot's frequencies. The plot and the optional CSV go to pending files, and
 * neither is committed until both are written. Gains at the --at frequencies are computed directly
 * from the impulse response, not read off the curve.
 */
#include "responsecommand.h"

#include "blockrunner.h"
#include "commanderror.h"
#include "outputfile.h"
#include "pluginsession.h"
#include "processingoptions.h"
#include "responsemeasurement.h"
#include "responseplot.h"
#include "textconvert.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace kvhost {

namespace {

/** The frequencies of every --at option, each a comma-separated list. */
std::vector<double> requestedFrequencies (const Arguments& arguments, double sampleRate)
{
	std::vector<double> frequencies;
	// --at may repeat: "--at 100,1000 --at 5000" yields 100, 1000 and 5000 in that order, and
	// duplicates are kept.
	for (const auto& list : arguments.values ("--at"))
	{
		std::istringstream items (list);
		std::string item;
		while (std::getline (items, item, ','))
		{
			double frequency = 0.0;
			// Each item must lie in (0, Nyquist]: at 48000 Hz, 24000 is accepted and 24001 is not.
			if (!readNumber (item, frequency) || frequency <= 0.0 || frequency > sampleRate / 2.0)
				throw usageError ("--at " + item + ": expected a frequency in Hz above 0 and up to " +
				                  formatNumber (sampleRate / 2.0) + " (Nyquist)");
			frequencies.push_back (frequency);
		}
	}
	return frequencies;
}

std::vector<char> csvText (const ResponseCurve& curve)
{
	// A header row, then one row per curve point: the frequency with 4 decimals and the gain with
	// 6.
	std::string text = "frequency_hz,gain_db\n";
	char row[64];
	for (size_t i = 0; i < curve.frequencies.size (); ++i)
	{
		std::snprintf (row, sizeof row, "%.4f,%.6f\n", curve.frequencies[i], curve.gainsDb[i]);
		text += row;
	}
	// Returned as bytes for PendingOutputFile::writeContents.
	return {text.begin (), text.end ()};
}

} // namespace

Arguments parseResponseArguments (const std::vector<std::string>& arguments)
{
	// --at is read with values, so it may be given more than once.
	return Arguments (arguments, {"--output", "--bundle", "--preset", "--csv", "--at", "--rate", "--precision", "--block"});
}

void runResponse (const Arguments& arguments, std::ostream& out, std::ostream& err)
{
	// The measurement feeds its own impulse, so any positional is refused.
	if (!arguments.positionals ().empty ())
		throw usageError ("response takes no input file: \"" + arguments.positionals ().front () + "\"");
	const auto plotPath = arguments.value ("--output");
	if (!plotPath)
		throw usageError ("response needs a file for the plot: -o PLOT.png");
	const double sampleRate = sampleRateOption (arguments);
	const int32 block = blockSizeOption (arguments);
	// Unlike render, precision defaults to 64 bits here.
	const int32 sampleSize = sampleSizeOption (arguments, Vst::kSample64);
	// Validated against the rate before the plug-in is loaded, so a bad --at fails without a
	// session.
	const std::vector<double> atFrequencies = requestedFrequencies (arguments, sampleRate);

	PluginSession session (arguments);
	session.start (sampleRate, block, sampleSize);
	BlockRunner runner (session.plugin (), sampleRate, sampleSize, block);
	// Two seconds at the chosen rate, for example 96000 samples at 48000 Hz, recorded in blocks of
	// the chosen size.
	const ImpulseResponse response (runner, sampleRate, ImpulseResponse::lengthFor (sampleRate));
	session.stop ();

	const ResponseCurve curve = plotCurve (response, session, sampleRate);

	if (!findPlotFont (session.bundlePath ()))
		err << "warning: no DejaVuSans.ttf in the bundle's Resources or the system's fonts; the plot has no labels\n";
	// Both files appear only once both are complete.
	PendingOutputFile plot (*plotPath);
	// A failed PNG write throws before the CSV is even created.
	if (!drawResponsePlot (curve).writePNG (plot.temporaryPath ()))
		throw failure ("cannot write " + *plotPath);
	const auto csvPath = arguments.value ("--csv");
	std::unique_ptr<PendingOutputFile> csv;
	if (csvPath)
	{
		csv = std::make_unique<PendingOutputFile> (*csvPath);
		csv->writeContents (csvText (curve));
	}
	plot.commit ();
	if (csv)
		csv->commit ();

	out << "measured " << session.plugin ().className () << " with " << session.settingsText () << " at "
	    << formatNumber (sampleRate) << " Hz, " << sampleBits (sampleSize) << "-bit processing\n";
	for (double frequency : atFrequencies)
	{
		char line[96];
		// %+.4f always shows the sign, for example +3.0000 or -12.5000.
		std::snprintf (line, sizeof line, "gain at %s Hz: %+.4f dB\n", formatNumber (frequency).c_str (),
		               response.gainDb (frequency));
		out << line;
	}
	out << "wrote " << *plotPath;
	if (csvPath)
		out << " and " << *csvPath;
	out << "\n";
}

} // namespace kvhost
