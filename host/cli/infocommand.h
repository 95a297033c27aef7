// "info": what a host sees in a bundle: factory, classes, buses and the parameter table.
#pragma once

#include <ostream>
#include <string>

namespace kvhost {

/** Prints the bundle's description; returns the process exit code. */
int runInfo (const std::string& bundlePath, std::ostream& out, std::ostream& err);

} // namespace kvhost
