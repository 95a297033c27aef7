// kvquill-window: opens a VST3 plug-in's editor in a window of its own, the way a host does,
// and can save what the window shows. It loads any VST3 bundle.
#include "editlog.h"
#include "editorsession.h"
#include "lineoutput.h"
#include "parametersettings.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "windowhost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kvhost;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: kvquill-window --bundle PATH [--screenshot FILE.png] [--seconds N] [--commands]\n"
    "                      [--scale F] [--no-run-loop] [--set TITLE=VALUE]...\n"
    "\n"
    "Opens the bundle's editor in a window. It stays open for N seconds (default: none), then\n"
    "the window's pixels go to FILE.png when asked.\n"
    "  --commands     read commands from standard input until \"quit\" or the end of input:\n"
    "                 open, close, screenshot FILE, resize W H, param ID, quit\n"
    "  --scale F      Windows: the content scale the view is told (1.5 for 150 %)\n"
    "  --no-run-loop  Linux: offer the view no run loop, like a host that lacks one\n"
    "  --set T=V      the editor opens showing parameter T at V (plain units or a value text),\n"
    "                 as after a host set it\n"
    "Standard output has one line per event: opened W H LEFT TOP, closed, screenshot FILE,\n"
    "resized W H, param ID VALUE, beginEdit ID, performEdit ID VALUE, endEdit ID, error TEXT.\n"
    "Exit codes: 0 done; 1 the bundle, the editor or the display failed; 2 a mistake in the\n"
    "command line.\n";

struct Options
{
	std::string bundle;
	std::string screenshot;
	double seconds {0.};
	bool commands {false};
	std::vector<std::string> settings;  // "Title=Value"
	WindowHost::Options host;
};

bool parseNumber (const char* text, double& value)
{
	char* end = nullptr;
	value = std::strtod (text, &end);
	return end != text && *end == '\0' && value >= 0. && value < 1e6;
}

bool parse (int argc, char** argv, Options& options)
{
	for (int i = 1; i < argc; ++i)
	{
		const std::string option = argv[i];
		const bool hasValue = i + 1 < argc;
		if (option == "--bundle" && hasValue)
			options.bundle = argv[++i];
		else if (option == "--screenshot" && hasValue)
			options.screenshot = argv[++i];
		else if (option == "--seconds" && hasValue)
		{
			if (!parseNumber (argv[++i], options.seconds))
				return false;
		}
		else if (option == "--scale" && hasValue)
		{
			if (!parseNumber (argv[++i], options.host.contentScale) || options.host.contentScale <= 0.)
				return false;
		}
		else if (option == "--commands")
			options.commands = true;
		else if (option == "--no-run-loop")
			options.host.offerRunLoop = false;
		else if (option == "--set" && hasValue)
			options.settings.push_back (argv[++i]);
		else
			return false;
	}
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
	auto instance = PluginInstance::create (module->factory (), error);
	if (!instance || !instance->controller ())
	{
		printLine ("error %s", instance ? "the plug-in has no edit controller" : error.c_str ());
		return kExitFailure;
	}
	for (const std::string& assignment : options.settings)
	{
		ParameterSetting setting;
		if (!parseParameterSetting (instance->controller (), assignment, setting, error))
		{
			printLine ("error %s", error.c_str ());
			return kExitFailure;
		}
		instance->controller ()->setParamNormalized (setting.id, setting.normalized);
	}
	auto host = WindowHost::create (options.host, error);
	if (!host)
	{
		printLine ("error %s", error.c_str ());
		return kExitFailure;
	}
	auto editLog = owned (new EditLog);
	instance->controller ()->setComponentHandler (editLog);

	int result = 0;
	{
		EditorSession session (instance->controller (), *host);
		if (!session.open () && !options.commands)
			result = kExitFailure;
		if (options.commands)
		{
			host->readCommands ([&session] (const std::string& line) { session.handleCommand (line); });
			host->run (0.);
		}
		else if (result == 0 && options.seconds > 0.)
			host->run (options.seconds);
		if (result == 0 && !options.screenshot.empty () && !session.screenshot (options.screenshot))
			result = kExitFailure;
	}
	instance->controller ()->setComponentHandler (nullptr);
	host.reset ();
	instance.reset ();
	return result;
}

} // namespace

int main (int argc, char** argv)
{
	Options options;
	if (!parse (argc, argv, options))
	{
		std::fputs (kUsage, stderr);
		return kExitUsage;
	}
	return runEditor (options);
}
