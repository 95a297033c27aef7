/*
 * In the constructor, loads a bundle, creates the plug-in, parses the command-line parameter
 * assignments against its controller and applies a preset from disk. start() activates processing;
 * when there are settings, it flushes them to the processor as parameter changes, sets them on the
 * controller and then reactivates, so processing begins from them. Each failure is thrown as a
 * command error that names the bundle, preset or set-up that was refused.
 */
#include "pluginsession.h"

#include "commanderror.h"
#include "parameterchanges.h"
#include "processingoptions.h"
#include "textconvert.h"
#include "utf8files.h"
#include "vstpresetio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef KV_DEFAULT_BUNDLE
// A build can point the default bundle elsewhere by defining KV_DEFAULT_BUNDLE.
#define KV_DEFAULT_BUNDLE "KV_QUILL.vst3"
#endif

namespace kvhost {

namespace {

std::vector<char> readWholeFile (const std::string& path)
{
	std::FILE* file = openFile (path, "rb");
	if (!file)
		throw failure ("cannot read " + path + ": " + std::strerror (errno));
	std::vector<char> bytes;
	char chunk[4096];
	// Reads 4096-byte chunks until fread returns 0, then checks ferror to tell a read error from
	// the end of the file; an empty file gives an empty vector.
	while (const size_t got = std::fread (chunk, 1, sizeof chunk, file))
		bytes.insert (bytes.end (), chunk, chunk + got);
	const bool failed = std::ferror (file) != 0;
	std::fclose (file);
	if (failed)
		throw failure ("cannot read " + path);
	return bytes;
}

std::string sampleSizeName (int32 symbolicSampleSize)
{
	return std::to_string (sampleBits (symbolicSampleSize)) + "-bit";
}

} // namespace

const char* defaultBundle ()
{
	return KV_DEFAULT_BUNDLE;
}

std::string bundleArgument (const Arguments& arguments)
{
	// A positional argument takes precedence over --bundle.
	return arguments.positionals ().empty () ? arguments.value ("--bundle").value_or (defaultBundle ())
	                                         : arguments.positionals ().front ();
}

std::unique_ptr<PluginModule> loadModuleWithFactory (const std::string& bundlePath)
{
	std::string error;
	auto module = PluginModule::load (bundlePath, error);
	if (!module)
		throw failure (error);
	if (!module->factory ())
		throw failure (module->modulePath () + " returned no class factory");
	return module;
}

SessionSetup SessionSetup::from (const Arguments& arguments)
{
	// Unlike bundleArgument, this ignores positional arguments. An absent --preset becomes an
	// empty path, which means no preset.
	return {arguments.value ("--bundle").value_or (defaultBundle ()), arguments.value ("--preset").value_or (""),
	        arguments.settings ()};
}

PluginSession::PluginSession (const SessionSetup& setup) : bundle (setup.bundle), presetPath (setup.presetPath)
{
	module = loadModuleWithFactory (bundle);
	std::string error;
	instance = PluginInstance::create (module->factory (), error);
	if (!instance)
		throw failure (bundle + ": " + error);

	for (const auto& assignment : setup.settings)
	{
		ParameterSetting setting {};
		// Settings are parsed against the controller before the preset is read, and a bad
		// assignment is reported as a usage error.
		if (!parseParameterSetting (instance->controller (), assignment, setting, error))
			throw usageError (error);
		settingList.push_back (setting);
	}

	if (!presetPath.empty () && !readPreset (*instance, readWholeFile (presetPath), error))
		throw failure (presetPath + ": " + error);
}

std::string PluginSession::settingsText () const
{
	std::string text = presetPath;
	for (const auto& setting : settingList)
		text += (text.empty () ? "" : " ") + setting.title + "=" + setting.valueText;
	// With neither a preset nor any setting, the text reads "default settings".
	return text.empty () ? "default settings" : text;
}

void PluginSession::start (double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize)
{
	if (instance->processor ()->canProcessSampleSize (symbolicSampleSize) != kResultTrue)
		throw failure ("the plug-in cannot process " + sampleSizeName (symbolicSampleSize) + " samples");
	activate (sampleRate, maxBlockSize, symbolicSampleSize);
	// Without settings, a single activation is enough.
	if (settingList.empty ())
		return;

	// The settings reach the processor as parameter changes, in a block without audio, and the
	// controller as the values a host shows. Activating afresh afterwards lets the processor
	// start from them, as from a loaded state: a changed output level, for one, would otherwise
	// glide in from its previous value over the first milliseconds.
	ParameterChanges changes;
	for (const auto& setting : settingList)
	{
		changes.add (setting.id, setting.normalized);
		if (auto* controller = instance->controller ())
			controller->setParamNormalized (setting.id, setting.normalized);
	}
	if (instance->flushParameters (&changes) != kResultOk)
		throw failure ("the plug-in refused the parameter changes");
	instance->deactivate ();
	activate (sampleRate, maxBlockSize, symbolicSampleSize);
}

void PluginSession::stop ()
{
	instance->deactivate ();
}

void PluginSession::activate (double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize)
{
	if (instance->activate (sampleRate, maxBlockSize, symbolicSampleSize) != kResultOk)
		throw failure ("the plug-in refuses to process " + sampleSizeName (symbolicSampleSize) +
		               " samples at " + formatNumber (sampleRate) +
		               " Hz in blocks of " + std::to_string (maxBlockSize));
}

} // namespace kvhost
