// "response": measures the plug-in's magnitude response with the given settings, plots it as a
// PNG file, optionally writes it as CSV, and prints the gain at requested frequencies.
#pragma once

#include "arguments.h"

#include <ostream>
#include <string>
#include <vector>

namespace kvhost {

Arguments parseResponseArguments (const std::vector<std::string>& arguments);

/** Reports to out, warns on err; throws CommandError. */
void runResponse (const Arguments& arguments, std::ostream& out, std::ostream& err);

} // namespace kvhost
