// The controller's parameter list as a host shows it: identifier, title, units, a normalized
// value and its value text.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <ostream>

namespace kvhost {

enum class ShownValue
{
	defaultValue,
	currentValue,
};

void printParameterTable (Steinberg::Vst::IEditController* controller, ShownValue shown, std::ostream& out);

} // namespace kvhost
