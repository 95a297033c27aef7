// The plug-in as the commands use it: the bundle loaded, the plug-in created, a preset loaded
// and the command line's parameter settings converted, then processing started with those
// settings in place.
#pragma once

#include "arguments.h"
#include "parametersettings.h"
#include "plugininstance.h"
#include "pluginmodule.h"

#include <memory>
#include <string>
#include <vector>

namespace kvhost {

/** The bundle the commands load when none is given. */
const char* defaultBundle ();

/** The bundle a command that takes one names: its positional argument, else --bundle, else
    the default bundle. */
std::string bundleArgument (const Arguments& arguments);

/** Loads the bundle's module, which must give a class factory. Throws CommandError. */
std::unique_ptr<PluginModule> loadModuleWithFactory (const std::string& bundlePath);

/** What a session is made of; from the command line: --bundle (else the default bundle),
    --preset and the settings. */
struct SessionSetup
{
	std::string bundle;
	std::string presetPath;
	std::vector<std::string> settings;

	static SessionSetup from (const Arguments& arguments);
};

class PluginSession
{
public:
	/** Loads the bundle, creates the plug-in, converts the settings and loads the preset.
	    Throws CommandError. */
	explicit PluginSession (const SessionSetup& setup);
	explicit PluginSession (const Arguments& arguments) : PluginSession (SessionSetup::from (arguments)) {}

	PluginInstance& plugin () { return *instance; }
	const std::string& bundlePath () const { return bundle; }
	const std::vector<ParameterSetting>& settings () const { return settingList; }
	/** The preset and the settings as given: "preset.vstpreset Gain_MF2=6 Freq_MF2=1000", or
	    "default settings". */
	std::string settingsText () const;

	/** Activates processing with the settings in place from the first sample. Throws a failure
	    when the plug-in refuses the sample size or the set-up. */
	void start (double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize);
	void stop ();

private:
	void activate (double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize);

	std::string bundle;
	// Declared before the plug-in, so that the plug-in is released before its code is unloaded.
	std::unique_ptr<PluginModule> module;
	std::unique_ptr<PluginInstance> instance;
	std::vector<ParameterSetting> settingList;
	std::string presetPath;
};

} // namespace kvhost
