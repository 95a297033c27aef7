// The controller's side of the preset bar: loading factory presets and files as one gesture,
// stepping through them, and saving what plays into the user's preset folder.
#include "controller/plugcontroller.h"

#include "params/parameters.h"
#include "presets/fileaccess.h"
#include "presets/presetfile.h"
#include "presets/presetnames.h"

#include <cstring>

namespace kv {
namespace {

std::u16string widened (const std::string& ascii)
{
	return std::u16string (ascii.begin (), ascii.end ());
}

const ParamSpec* parameterTitled (const std::u16string& title)
{
	for (const ParamSpec& entry : parameterTable ())
		if (title == entry.title)
			return &entry;
	return nullptr;
}

} // namespace

PlugParams PlugController::factoryRecord (const FactoryPreset& preset)
{
	// The processor's start values, then the settings as the host's typed values read them.
	PlugParams record;
	for (const char* const* setting = preset.settings; setting && *setting; ++setting)
	{
		const char* equals = std::strchr (*setting, '=');
		const ParamSpec* entry = equals ? parameterTitled (widened (std::string (*setting, equals))) : nullptr;
		std::u16string value = widened (equals ? equals + 1 : "");
		Vst::ParamValue normalized = 0.0;
		if (entry && getParamValueByString (entry->id, reinterpret_cast<Vst::TChar*> (&value[0]), normalized) == kResultOk)
			storeParameterValue (record, entry->id, normalized);
	}
	return record;
}

void PlugController::showPresetMessage (const std::string& message, bool problem)
{
	presetStatus.message = message;
	presetStatus.messageIsProblem = problem;
	presetStatus.messageEnds = std::chrono::steady_clock::now () + kMessageDuration;
	changed ();
}

bool PlugController::loadPreset (const PresetEntry& entry)
{
	PlugParams record;
	if (entry.factoryIndex >= 0)
	{
		if (static_cast<std::size_t> (entry.factoryIndex) >= factoryPresetCount ())
			return false;
		record = factoryRecord (factoryPresets ()[entry.factoryIndex]);
	}
	else
	{
		const PresetReading reading = readPresetFile (entry.path);
		if (!reading.ok)
		{
			showPresetMessage ("Not loaded: " + reading.reason + "\n" + entry.name);
			return false;
		}
		record = reading.record;
	}
	HistoryEntry load;
	load.presetAfter = ShownPreset {entry, {}};
	applyAsOneEntry (record, std::move (load));
	presetStatus.message.clear ();
	changed ();
	return true;
}

bool PlugController::stepPreset (int direction)
{
	// The list as the editor last read it: folders are read when the editor or the menu opens.
	const std::vector<PresetEntry> entries = presetLibrary.allEntries ();
	if (entries.empty ())
		return false;
	const PresetEntry& shown = presetStatus.shown.entry;
	const auto count = static_cast<long> (entries.size ());
	long index = -1;
	for (long i = 0; i < count; ++i)
		if (entries[i].name == shown.name && entries[i].path == shown.path && entries[i].factoryIndex == shown.factoryIndex)
			index = i;
	// From no preset, forward starts at the first and back at the last.
	const long next = index < 0 ? (direction > 0 ? 0 : count - 1) : ((index + direction) % count + count) % count;
	return loadPreset (entries[static_cast<std::size_t> (next)]);
}

PlugController::SaveResult PlugController::savePreset (const std::string& typedName, bool replace)
{
	return saveValues (typedName, replace, normalizedRecord ());
}

PlugController::SaveResult PlugController::saveValues (const std::string& typedName, bool replace, const PlugParams& values)
{
	presetStatus.question.clear ();
	bool cut = false;
	const std::string name = safePresetName (typedName, &cut);
	if (name.empty ())
	{
		showPresetMessage ("Type a name for the preset");
		return SaveResult::refused;
	}
	// A file under a factory name would hide behind the factory preset in the menu, and where
	// the factory files are installed it would replace one.
	if (isFactoryPresetName (name))
	{
		showPresetMessage ("A factory preset has this name; choose another.\n" + name);
		return SaveResult::refused;
	}
	const std::string folder = presetLibrary.saveFolder ();
	if (folder.empty () || !makeFolders (folder))
	{
		showPresetMessage ("Not saved: the preset folder cannot be made");
		return SaveResult::refused;
	}
	const std::string path = pathInFolder (folder, name + kPresetExtension);
	if (!replace && pathExists (path))
	{
		presetStatus.question = name;
		presetStatus.questionValues = values;
		presetStatus.message.clear ();
		changed ();
		return SaveResult::exists;
	}
	std::string reason;
	if (!writePresetFile (path, values, reason))
	{
		showPresetMessage ("Not saved: " + reason);
		return SaveResult::refused;
	}
	presetStatus.shown.entry = PresetEntry {name, path, -1};
	presetStatus.shown.values = values;
	showPresetMessage ((cut ? "Saved; the name is cut to " + std::to_string (kMaxNameBytes) + " bytes:"
	                        : std::string ("Saved as:")) + "\n" + name,
	                   false);
	return SaveResult::saved;
}

void PlugController::answerReplace (bool replace)
{
	const std::string name = presetStatus.question;
	if (name.empty ())
		return;
	presetStatus.question.clear ();
	if (replace)
		saveValues (name, true, presetStatus.questionValues);
	else
		changed ();
}

} // namespace kv
