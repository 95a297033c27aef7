// "info": what a host sees in a bundle: factory, classes, buses and the parameter table.
#pragma once

#include "arguments.h"

#include <ostream>

namespace kvhost {

/** Prints the description of the bundle (the positional argument or --bundle); throws
    CommandError. */
void runInfo (const Arguments& arguments, std::ostream& out);

} // namespace kvhost
