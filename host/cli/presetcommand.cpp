/*
 * Carries out the two preset actions. runPreset checks the positionals and hands off to savePreset
 * or loadPreset. Saving builds a PluginSession from the arguments, starts and stops it once, then
 * serialises the plug-in with writePreset into a pending file that is published only on commit.
 * Loading refuses any --preset or settings, gives the file to the session as its presetPath and
 * prints the controller's current parameter values.
 */
#include "presetcommand.h"

#include "commanderror.h"
#include "outputfile.h"
#include "parametertable.h"
#include "pluginsession.h"
#include "vstpresetio.h"

namespace kvhost {

namespace {

// Parameters are handed over while processing is set up, as a host does; the rate and block
// size play no part in a preset.
constexpr double kSetupRate = 48000.0;
constexpr int32 kSetupBlock = 512;

void savePreset (const Arguments& arguments, const std::string& path, std::ostream& out)
{
	PluginSession session (arguments);
	// Starting and stopping at once processes no audio; the cycle only precedes reading the state.
	session.start (kSetupRate, kSetupBlock, Vst::kSample32);
	session.stop ();
	std::vector<char> bytes;
	std::string error;
	// An error text from writePreset becomes the command's failure, before any output file is
	// opened.
	if (!writePreset (session.plugin (), bytes, error))
		throw failure (error);
	// The contents are written first and are published at path by commit.
	PendingOutputFile output (path);
	output.writeContents (bytes);
	output.commit ();
	out << "saved " << session.settingsText () << " as " << path << "\n";
}

void loadPreset (const Arguments& arguments, const std::string& path, std::ostream& out)
{
	// Load takes the state from the file alone: a --preset option or any Title=Value setting is a
	// usage error.
	if (arguments.value ("--preset") || !arguments.settings ().empty ())
		throw usageError ("preset load takes only the preset file");
	SessionSetup setup = SessionSetup::from (arguments);
	setup.presetPath = path;
	PluginSession session (setup);
	out << "loaded " << path << "\n";
	// Without a controller, only the "loaded" line is printed.
	if (auto* controller = session.plugin ().controller ())
		printParameterTable (controller, ShownValue::currentValue, out);
}

} // namespace

Arguments parsePresetArguments (const std::vector<std::string>& arguments)
{
	return Arguments (arguments, {"--bundle", "--preset"});
}

void runPreset (const Arguments& arguments, std::ostream& out)
{
	const auto& positionals = arguments.positionals ();
	// Exactly two positionals, the action and the file: "load a.vstpreset" passes, while "load"
	// alone or "copy a.vstpreset" is a usage error.
	if (positionals.size () != 2 || (positionals[0] != "save" && positionals[0] != "load"))
		throw usageError ("expected preset save FILE.vstpreset [Title=Value ...] or preset load FILE.vstpreset");
	if (positionals[0] == "save")
		savePreset (arguments, positionals[1], out);
	else
		loadPreset (arguments, positionals[1], out);
}

} // namespace kvhost
