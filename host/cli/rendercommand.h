// "render": processes an audio file, or the built-in test signal, through the plug-in with the
// given settings and writes the result as a WAV file.
#pragma once

#include "arguments.h"

#include <ostream>
#include <string>
#include <vector>

namespace kvhost {

/** The options render accepts besides the settings and the input file. */
Arguments parseRenderArguments (const std::vector<std::string>& arguments);

/** Reports to out, warns on err; throws CommandError. */
void runRender (const Arguments& arguments, std::ostream& out, std::ostream& err);

} // namespace kvhost
