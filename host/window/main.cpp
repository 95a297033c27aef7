// kvquill-window: opens a VST3 plug-in's editor in a window of its own, the way a host does,
// and can save what the window shows. It loads any VST3 bundle.
#include "audioplayer.h"
#include "editlog.h"
#include "editorsession.h"
#include "lineoutput.h"
#include "parametersettings.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "utf8files.h"
#include "windowhost.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/** The component's state as it answers getState, in hexadecimal; empty when it refuses. */
std::string componentStateHex (kvhost::PluginInstance& instance)
{
	// getState writes into this memory stream, and its bytes are then printed as hexadecimal.
	auto stream = Steinberg::owned (new Steinberg::MemoryStream);
	if (!instance.component () || instance.component ()->getState (stream) != Steinberg::kResultOk)
		return {};
	static const char kDigits[] = "0123456789abcdef";
	std::string hex;
	for (Steinberg::TSize i = 0; i < stream->getSize (); ++i)
	{
		const auto byte = static_cast<unsigned char> (stream->getData ()[i]);
		// High nibble first: byte 165 gives 165 >> 4 = 10, which is 'a', then 165 & 15 = 5, which
		// is '5', so "a5".
		hex += kDigits[byte >> 4];
		hex += kDigits[byte & 15];
	}
	return hex;
}

using namespace kvhost;

// As the usage text states: 1 when the bundle, the editor or the display fails, and 2 for a bad
// command line.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: kvquill-window --bundle PATH [--screenshot FILE.png] [--seconds N] [--commands]\n"
    "                      [--scale F] [--no-run-loop] [--set TITLE=VALUE]...\n"
    "                      [--tone HZ | --test-signal] [--no-connect]\n"
    "\n"
    "Opens the bundle's editor in a window. It stays open for N seconds (default: none), then\n"
    "the window's pixels go to FILE.png when asked.\n"
    "  --commands     read commands from standard input until \"quit\" or the end of input:\n"
    "                 open, close, screenshot FILE, resize W H, param ID, state, quit\n"
    "  --scale F      Windows: the content scale the view is told (1.5 for 150 %)\n"
    "  --no-run-loop  Linux: offer the view no run loop, like a host that lacks one\n"
    "  --tone HZ      play a sine of HZ at -12 dBFS through the plug-in while the editor is\n"
    "                 open (48 kHz, in real time); the command \"tone HZ\" moves it\n"
    "  --test-signal  play the built-in test signal (pink noise, then a sweep) in a loop\n"
    "  --no-connect   leave processor and controller unconnected, as some hosts do\n"
    "  --set T=V      the editor opens showing parameter T at V (plain units or a value text),\n"
    "                 as after a host set it\n"
    "Standard output has one line per event: opened W H LEFT TOP, closed, screenshot FILE,\n"
    "resized W H, param ID VALUE, tone HZ, state HEX (the processor's state; it hears the\n"
    "editor's edits while audio plays), beginEdit ID, performEdit ID VALUE, endEdit ID,\n"
    "error TEXT.\n"
    "Exit codes: 0 done; 1 the bundle, the editor or the display failed; 2 a mistake in the\n"
    "command line.\n";

struct Options
{
	std::string bundle;
	std::string screenshot;
	double seconds {0.};
	bool commands {false};
	double toneHz {0.};
	bool testSignal {false};
	bool connect {true};
	std::vector<std::string> settings;  // "Title=Value"
	WindowHost::Options host;
};

bool parseNumber (const char* text, double& value)
{
	char* end = nullptr;
	value = std::strtod (text, &end);
	// Only a whole-string number in [0, 1e6) passes: "2.5" passes, "2.5s" fails on the trailing
	// text, and "-1" and "1e7" fail the range.
	return end != text && *end == '\0' && value >= 0. && value < 1e6;
}

bool parse (const std::vector<std::string>& arguments, Options& options)
{
	const size_t count = arguments.size ();
	for (size_t i = 0; i < count; ++i)
	{
		const std::string& option = arguments[i];
		// An option that takes a value matches only when one follows it; "--bundle" as the last
		// argument falls through to the else and fails the parse.
		const bool hasValue = i + 1 < count;
		if (option == "--bundle" && hasValue)
			options.bundle = arguments[++i];
		else if (option == "--screenshot" && hasValue)
			options.screenshot = arguments[++i];
		else if (option == "--seconds" && hasValue)
		{
			if (!parseNumber (arguments[++i].c_str (), options.seconds))
				return false;
		}
		else if (option == "--scale" && hasValue)
		{
			// Zero passes parseNumber, so the scale and the tone reject it here.
			if (!parseNumber (arguments[++i].c_str (), options.host.contentScale) || options.host.contentScale <= 0.)
				return false;
		}
		else if (option == "--tone" && hasValue)
		{
			if (!parseNumber (arguments[++i].c_str (), options.toneHz) || options.toneHz <= 0.)
				return false;
		}
		else if (option == "--test-signal")
			options.testSignal = true;
		else if (option == "--no-connect")
			options.connect = false;
		else if (option == "--commands")
			options.commands = true;
		else if (option == "--no-run-loop")
			options.host.offerRunLoop = false;
		else if (option == "--set" && hasValue)
			options.settings.push_back (arguments[++i]);
		else
			return false;
	}
	// Every option except --bundle may be left out.
	return !options.bundle.empty ();
}

int runEditor (const Options& options)
{
	std::string error;
	auto module = PluginModule::load (options.bundle, error);
	if (!module)
	{
		printLine ("error %s", error.c_str ());
		return kExitFailure;
	}
	auto instance = PluginInstance::create (module->factory (), error, -1, options.connect);
	// A plug-in without an edit controller fails the run, since the editor view comes from the
	// controller.
	if (!instance || !instance->controller ())
	{
		printLine ("error %s", instance ? "the plug-in has no edit controller" : error.c_str ());
		return kExitFailure;
	}
	std::vector<ParameterSetting> settings;
	for (const std::string& assignment : options.settings)
	{
		ParameterSetting setting;
		// Each --set is resolved against the controller and applied before the window exists, so
		// the editor opens showing it; the list also goes to the player. The first bad assignment
		// ends the run with exit code 1.
		if (!parseParameterSetting (instance->controller (), assignment, setting, error))
		{
			printLine ("error %s", error.c_str ());
			return kExitFailure;
		}
		instance->controller ()->setParamNormalized (setting.id, setting.normalized);
		settings.push_back (setting);
	}
	auto host = WindowHost::create (options.host, error);
	if (!host)
	{
		printLine ("error %s", error.c_str ());
		return kExitFailure;
	}
	PendingEdits pendingEdits;
	// The controller reports every edit here; performed values land in pendingEdits, which the
	// player takes into its blocks while audio plays.
	auto editLog = owned (new EditLog (&pendingEdits));
	instance->controller ()->setComponentHandler (editLog);

	AudioPlayer player;
	// Audio starts only for --tone or --test-signal. When both are given, toneHz is nonzero, so
	// the sine plays.
	if ((options.toneHz > 0. || options.testSignal) && !player.start (*instance, options.toneHz, settings, pendingEdits))
	{
		printLine ("error the plug-in refuses to activate");
		return kExitFailure;
	}

	int result = 0;
	{
		// The session lives in this block, so its destructor closes the view before the player,
		// the handler and the host are torn down.
		EditorSession session (instance->controller (), *host);
		// With --commands, a failed open is not fatal, since "open" can be sent again.
		if (!session.open () && !options.commands)
			result = kExitFailure;
		if (options.commands)
		{
			host->readCommands ([&session, &player, &options, &instance] (const std::string& line) {
				double hz = 0.;
				// rfind at position 0 is a prefix test, and +5 skips "tone ". This command is
				// served only when --tone started a sine; otherwise the line falls to the session,
				// which answers "unknown command: tone".
				if (line.rfind ("tone ", 0) == 0 && options.toneHz > 0. && parseNumber (line.c_str () + 5, hz) && hz > 0.)
				{
					player.setTone (hz);
					printLine ("tone %g", hz);
				}
				else if (line == "state")
					printLine ("state %s", componentStateHex (*instance).c_str ());
				else
					session.handleCommand (line);
			});
			// Zero seconds runs until quit, which the end of input always queues as the last
			// command.
			host->run (0.);
		}
		else if (result == 0 && options.seconds > 0.)
			host->run (options.seconds);
		if (result == 0 && !options.screenshot.empty () && !session.screenshot (options.screenshot))
			result = kExitFailure;
	}
	// Audio stops and the plug-in deactivates first. The controller then drops the handler that
	// points at pendingEdits, then the host goes, then the instance.
	player.stop ();
	instance->controller ()->setComponentHandler (nullptr);
	host.reset ();
	instance.reset ();
	return result;
}

} // namespace

int main (int argc, char** argv)
{
	Options options;
	if (!parse (utf8Arguments (argc, argv), options))
	{
		// Any parse failure prints the whole usage text to standard error and exits with 2.
		std::fputs (kUsage, stderr);
		return kExitUsage;
	}
	return runEditor (options);
}
