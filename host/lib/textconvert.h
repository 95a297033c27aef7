// UTF-16 texts of the VST3 interfaces as UTF-8 for printing.
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <string>

namespace kvhost {

std::string toUtf8 (const Steinberg::char16* text);

} // namespace kvhost
