// "preset save" writes the plug-in's state with the given settings as a .vstpreset file;
// "preset load" loads one and shows the parameter values it sets.
#pragma once

#include "arguments.h"

#include <ostream>
#include <string>
#include <vector>

namespace kvhost {

/** arguments begin after "preset": the action and its arguments. */
Arguments parsePresetArguments (const std::vector<std::string>& arguments);

/** Throws CommandError. */
void runPreset (const Arguments& arguments, std::ostream& out);

} // namespace kvhost
