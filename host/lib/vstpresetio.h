// .vstpreset files through the SDK's PresetFile: the component state and the controller state of
// one plug-in instance, filed under the audio module's class identifier, as DAWs exchange them.
#pragma once

#include "plugininstance.h"

#include <string>
#include <vector>

namespace kvhost {

/** The instance's current component and controller state as the bytes of a .vstpreset file. */
bool writePreset (PluginInstance& instance, std::vector<char>& bytes, std::string& error);

/** Loads the bytes of a .vstpreset file into the instance: the component state into the
    component and, as a host does, into the controller; then the controller's own state when the
    file carries one. Refuses a file of another plug-in class. */
bool readPreset (PluginInstance& instance, const std::vector<char>& bytes, std::string& error);

} // namespace kvhost
