/*
 * Reads and writes the per-user editor settings as "key=value" lines. editorSettingsPath picks
 * where the file lives from environment values. readEditorSettings loads the file whole under a
 * size limit, trims each line and skips blank, "#" and equals-less lines. It feeds each known
 * key's parsed value into an Entry, and only values given once and recognised reach the result.
 * writeEditorSettings rebuilds the full text from the settings and hands it to
 * replaceFileAtomically, refusing a zoom whose rounded percent is not offered.
 */
#include "editor/editorsettings.h"

#include "editor/zoomsettings.h"
#include "presets/fileaccess.h"
#include "presets/presetfolders.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace kv {
namespace {

// A settings file is a few lines; anything longer is not ours.
constexpr std::size_t kMaxSettingsBytes = 4096;
constexpr const char* kFolder = "kv-quill";
constexpr const char* kFileName = "editor.conf";

constexpr const char* kZoomKey = "zoom";
constexpr const char* kSpeedKey = "analyzer-speed";
constexpr const char* kResolutionKey = "analyzer-resolution";
constexpr const char* kTiltKey = "analyzer-tilt";
constexpr const char* kSidesKey = "analyzer-sides";

int percentOf (double zoom)
{
	// Rounds to a whole percent, e.g. 1.25 gives 125 and 1.004 gives 100.
	return static_cast<int> (std::lround (zoom * 100.0));
}

std::optional<double> zoomForWord (const std::string& word)
{
	// The word must equal a factor's percent exactly as std::to_string writes it: "150" can match,
	// "150.0" or "+150" never does.
	for (double factor : kZoomFactors)
		if (word == std::to_string (percentOf (factor)))
			return factor;
	return std::nullopt;
}

std::string trimmed (const std::string& text)
{
	const size_t first = text.find_first_not_of (" \t\r");
	if (first == std::string::npos)
		return {};
	// Carriage returns are trimmed too, so lines of a CRLF file split by getline still match.
	return text.substr (first, text.find_last_not_of (" \t\r") - first + 1);
}

/** One setting as the file gives it: the value when its line is there once and says something
    known, else empty. */
template <typename Value>
class Entry
{
public:
	void take (std::optional<Value> value)
	{
		// A second line for the same key leaves valid false for good, voiding even a good first
		// value; a line with an unknown value also counts as seen.
		valid = !seen && value.has_value ();
		seen = true;
		if (valid)
			found = *value;
	}
	std::optional<Value> value () const { return valid ? std::optional<Value> (found) : std::nullopt; }
	void apply (Value& setting) const
	{
		if (valid)
			setting = found;
	}

private:
	Value found {};
	bool seen = false;
	bool valid = false;
};

} // namespace

std::string editorSettingsPath (const char* xdgConfigHome, const char* home)
{
	std::string folder;
	// A relative or empty XDG_CONFIG_HOME falls back to HOME; e.g. a null first value and
	// "/home/u" give "/home/u/.config/kv-quill/editor.conf".
	if (xdgConfigHome && xdgConfigHome[0] == '/')
		folder = xdgConfigHome;
	else if (home && home[0] == '/')
		folder = std::string (home) + "/.config";
	else
		return {};
	return folder + "/" + kFolder + "/" + kFileName;
}

std::string editorSettingsPath ()
{
#if defined(_WIN32)
	const std::string appData = roamingAppDataFolder ();
	if (appData.empty ())
		return {};
	return appData + "\\" + kFolder + "\\" + kFileName;
#else
	return editorSettingsPath (std::getenv ("XDG_CONFIG_HOME"), std::getenv ("HOME"));
#endif
}

EditorSettings readEditorSettings (const std::string& path)
{
	EditorSettings settings;
	std::vector<char> file;
	// When the file cannot be read within kMaxSettingsBytes, the defaults return untouched.
	if (path.empty () || !readWholeFile (path, kMaxSettingsBytes, file))
		return settings;

	Entry<double> zoom;
	Entry<AnalyzerSpeed> speed;
	Entry<AnalyzerResolution> resolution;
	Entry<AnalyzerTilt> tilt;
	Entry<AnalyzerSides> sides;
	std::istringstream lines (std::string (file.begin (), file.end ()));
	std::string line;
	while (std::getline (lines, line))
	{
		line = trimmed (line);
		const size_t equals = line.find ('=');
		if (line.empty () || line[0] == '#' || equals == std::string::npos)
			continue;
		// Only the whole line is trimmed, so "zoom =150" yields the key "zoom " and is passed
		// over.
		const std::string key = line.substr (0, equals);
		const std::string value = trimmed (line.substr (equals + 1));
		if (key == kZoomKey)
			zoom.take (zoomForWord (value));
		else if (key == kSpeedKey)
			speed.take (choiceForWord (kSpeedOptions, value));
		else if (key == kResolutionKey)
			resolution.take (choiceForWord (kResolutionOptions, value));
		else if (key == kTiltKey)
			tilt.take (choiceForWord (kTiltOptions, value));
		else if (key == kSidesKey)
			sides.take (choiceForWord (kSidesOptions, value));
	}
	// The zoom stays empty unless found, while each analyzer choice keeps its default when its
	// entry is not valid.
	settings.zoom = zoom.value ();
	speed.apply (settings.analyzer.speed);
	resolution.apply (settings.analyzer.resolution);
	tilt.apply (settings.analyzer.tilt);
	sides.apply (settings.analyzer.sides);
	return settings;
}

bool writeEditorSettings (const std::string& path, const EditorSettings& settings)
{
	// Checking the rounded percent first means no zoom line is written that the reader would then
	// discard.
	if (path.empty () || (settings.zoom && !zoomForWord (std::to_string (percentOf (*settings.zoom)))))
		return false;
	// Going through u8path keeps a UTF-8 path intact while its parent folder is split off.
	const std::string folder = std::filesystem::u8path (path).parent_path ().u8string ();
	if (!makeFolders (folder))
		return false;
	std::string text;
	const auto line = [&text] (const char* key, const std::string& value) { text += std::string (key) + "=" + value + "\n"; };
	if (settings.zoom)
		line (kZoomKey, std::to_string (percentOf (*settings.zoom)));
	line (kSpeedKey, optionFor (kSpeedOptions, settings.analyzer.speed).word);
	line (kResolutionKey, optionFor (kResolutionOptions, settings.analyzer.resolution).word);
	line (kTiltKey, optionFor (kTiltOptions, settings.analyzer.tilt).word);
	line (kSidesKey, optionFor (kSidesOptions, settings.analyzer.sides).word);
	std::string reason;
	// The reason text is dropped; callers see only whether the replace succeeded.
	return replaceFileAtomically (path, std::vector<char> (text.begin (), text.end ()), reason);
}

} // namespace kv
