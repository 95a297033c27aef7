// The editor's settings kept per user, in one small file of "key=value" lines:
// $XDG_CONFIG_HOME/kv-quill/editor.conf (or ~/.config/kv-quill/editor.conf; on Windows
// %APPDATA%\kv-quill\editor.conf, where the zoom is the host's and not written), e.g.
//   zoom=150
//   analyzer-speed=medium
//   analyzer-resolution=high
//   analyzer-tilt=steep
//   analyzer-sides=both
// Each entry is read on its own: one that is missing, garbled or given twice means that
// setting's default, and lines of unknown keys are passed over, so a file that holds only the
// zoom (as earlier versions wrote it) keeps its zoom. Editor-only: no parameter, no state.
#pragma once

#include "editor/analyzerchoices.h"

#include <optional>
#include <string>

namespace kv {

struct EditorSettings
{
	/** Empty: none saved (the display's own default applies). */
	std::optional<double> zoom;
	AnalyzerChoices analyzer;
};

/** The settings file for the given environment values (either may be null); an
    XDG_CONFIG_HOME that is not an absolute path is ignored, as the XDG rules say. Empty when
    neither gives a place. */
std::string editorSettingsPath (const char* xdgConfigHome, const char* home);
/** The same for this process's environment; on Windows %APPDATA%\kv-quill\editor.conf (empty
    when Windows names no such folder). */
std::string editorSettingsPath ();

/** The settings in the file: the defaults when it is missing, unreadable or too long. */
EditorSettings readEditorSettings (const std::string& path);
/** Saves every setting, making the folder when needed; the file is replaced whole, so a reader
    never sees half of it. False when it could not be written (or the zoom is not offered). */
bool writeEditorSettings (const std::string& path, const EditorSettings& settings);

} // namespace kv
