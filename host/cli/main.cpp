// kvquill-host: runs a VST3 plug-in without a DAW.
#include "commanderror.h"
#include "infocommand.h"
#include "moduleinfocommand.h"
#include "pluginsession.h"
#include "presetcommand.h"
#include "responsecommand.h"
#include "utf8files.h"
#if defined(KV_HAVE_SNDFILE)
#include "matchcommand.h"
#include "rendercommand.h"
#endif

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace kvhost;

// The render and match sections are compiled in only when an audio-file library is present, and
// the default bundle path is inserted when the text is printed.
void printUsage (std::ostream& out)
{
	// The #if blocks choose which adjacent string literals join this one literal; the insertion of
	// defaultBundle splits it into two.
	out << "usage: kvquill-host COMMAND [ARGUMENTS]\n"
	       "\n"
	       "  info [BUNDLE]\n"
	       "      Factory, classes, buses and parameters of a VST3 bundle, as a host sees them.\n"
#if defined(KV_HAVE_SNDFILE)
	       "  render [INPUT] -o OUTPUT.wav [Title=Value ...] [OPTIONS]\n"
	       "      Processes INPUT (WAV: 16/24/32-bit integer or 32/64-bit float; stereo, or mono\n"
	       "      fed to both channels) and writes OUTPUT.wav in INPUT's sample format. Without\n"
	       "      INPUT it renders a test signal: pink noise, then a sine sweep.\n"
	       "      --precision 32|64  sample size of the processing (default 32; 64 for 32-bit\n"
	       "                         integer and 64-bit float input, which 32 bits cannot carry)\n"
	       "      --block N          samples per block (default 512)\n"
	       "      --format F         output format: pcm16, pcm24, pcm32, float or double\n"
	       "      --rate HZ          sample rate of the test signal (default 48000)\n"
	       "      --seconds S        length of the test signal (default 6)\n"
	       "      --spectrum PNG     also plots the mean spectra of input and output (level\n"
	       "                         per 1/6 octave, in dBFS) behind the measured response\n"
	       "      --loudness         prints the integrated loudness (ITU-R BS.1770, gated) and\n"
	       "                         the sample peak of input and output; mono input is\n"
	       "                         measured as played, on both channels\n"
	       "      --listen BAND      plays only BAND's region (LF, MF1 to MF4, HF), as the\n"
	       "                         editor's listen gesture does (kv QUILL only)\n"
	       "      --no-progress      no progress bar, even on a terminal\n"
	       "  match --reference REF.wav SOURCE.wav [-o PRESET.vstpreset] [OPTIONS] [Title=Value ...]\n"
	       "      Fits kv QUILL's six bands and Level so that SOURCE, played through them, takes\n"
	       "      REF's tone (their mean spectra; both at one sample rate). Prints the settings as\n"
	       "      render takes them and the residual; -o saves them as a preset.\n"
	       "      --plot PNG         plots the target, the fitted curve and both spectra\n"
	       "      --csv FILE         writes frequency_hz,target_db,fitted_db,smoothed_fitted_db,\n"
	       "                         weight rows (the residual compares the smoothed curve)\n"
	       "      --max-gain DB      no band gain beyond +-DB (0.1 to 16, default 16)\n"
	       "      --keep LF,MF1,...  leaves these bands as the preset and settings set them\n"
	       "      --no-progress      no progress bar, even on a terminal\n"
#endif
	       "  response -o PLOT.png [Title=Value ...] [OPTIONS]\n"
	       "      Measures the magnitude response with an impulse and plots it from 10 Hz to\n"
	       "      Nyquist.\n"
	       "      --at HZ[,HZ...]    print the measured gain at these frequencies\n"
	       "      --csv FILE         also write the curve as frequency_hz,gain_db rows\n"
	       "      --rate HZ          sample rate (default 48000)\n"
	       "      --precision 32|64  sample size of the processing (default 64)\n"
	       "      --block N          samples per block (default 512)\n"
	       "  moduleinfo [BUNDLE] -o moduleinfo.json --version VERSION\n"
	       "      Writes the bundle's moduleinfo.json (name, factory and classes) from what its\n"
	       "      factory answers; hosts read it from Contents/Resources instead of scanning.\n"
	       "  preset save OUTPUT.vstpreset [Title=Value ...]\n"
	       "      Saves the plug-in's state with these settings as a VST3 preset.\n"
	       "  preset load PRESET.vstpreset\n"
	       "      Loads a VST3 preset and prints the parameter values it sets.\n"
#if !defined(KV_HAVE_SNDFILE)
	       "(render and match are not in this build: it has no audio-file library.)\n"
#endif
	       "\n"
	       "Every command but info and moduleinfo also takes:\n"
	       "  --bundle PATH      the VST3 bundle (default: " << defaultBundle () << ")\n"
	       "  --preset FILE      a .vstpreset to load before the settings\n"
	       "Settings: Title=Value with a parameter title as info lists it and the value in its\n"
	       "units (Gain_MF2=6 Freq_MF2=1000 Q_MF2=2) or one of its value texts (Bypass=On).\n"
	       "Exit codes: 0 done; 1 a file, bundle or preset could not be used or the plug-in\n"
	       "refused; 2 a mistake in the command line.\n";
}

// Dispatches by exact command name. Every command but info parses its own arguments, so an unknown
// option there also ends in a usage error.
void run (const std::string& command, const std::vector<std::string>& arguments)
{
	// info accepts only --bundle, so --preset or any other option is refused as unknown.
	if (command == "info")
		runInfo (Arguments (arguments, {"--bundle"}), std::cout);
#if defined(KV_HAVE_SNDFILE)
	else if (command == "render")
		runRender (parseRenderArguments (arguments), std::cout, std::cerr);
	else if (command == "match")
		runMatch (parseMatchArguments (arguments), std::cout, std::cerr);
#else
	else if (command == "render" || command == "match")
		throw failure ("not in this build: it has no audio-file library, so it cannot read or write audio files");
#endif
	else if (command == "response")
		runResponse (parseResponseArguments (arguments), std::cout, std::cerr);
	else if (command == "moduleinfo")
		runModuleInfo (parseModuleInfoArguments (arguments), std::cout);
	else if (command == "preset")
		runPreset (parsePresetArguments (arguments), std::cout);
	else
		throw usageError ("unknown command \"" + command + "\"");
}

} // namespace

int main (int argc, char** argv)
{
	// Set before anything can be printed, including the usage text.
	useUtf8Console ();
	std::vector<std::string> arguments = utf8Arguments (argc, argv);
	// No command at all: the usage goes to stderr and the exit code is 2.
	if (arguments.empty ())
	{
		printUsage (std::cerr);
		return kExitUsage;
	}
	const std::string command = arguments.front ();
	// The command is removed, so each parser sees only its own arguments.
	arguments.erase (arguments.begin ());
	// Help is recognized only in the command position; after a command, "--help" goes to that
	// command's parser.
	if (command == "help" || command == "--help" || command == "-h")
	{
		printUsage (std::cout);
		return kExitOk;
	}
	// Only CommandError is caught; any other exception leaves main uncaught and ends the program.
	try
	{
		run (command, arguments);
		return kExitOk;
	}
	catch (const CommandError& error)
	{
		// Each message names the command, so it reads, for example, "kvquill-host render: error:
		// ...".
		std::cerr << "kvquill-host " << command << ": error: " << error.what () << "\n";
		// The hint about help follows only usage errors, not failures of files or the plug-in.
		if (error.exitCode () == kExitUsage)
			std::cerr << "(kvquill-host help shows the commands and options)\n";
		return error.exitCode ();
	}
}
