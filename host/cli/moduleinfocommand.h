// "moduleinfo": writes the moduleinfo.json that hosts read from a bundle's Resources folder
// instead of loading the module to scan it, from what the module's factory answers.
#pragma once

#include "arguments.h"

#include <ostream>
#include <string>
#include <vector>

namespace kvhost {

/** arguments begin after "moduleinfo". */
Arguments parseModuleInfoArguments (const std::vector<std::string>& arguments);

/** Throws CommandError. */
void runModuleInfo (const Arguments& arguments, std::ostream& out);

} // namespace kvhost
