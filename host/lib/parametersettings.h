// Parameter settings typed as text, "Title=Value", converted the way a host converts a value
// typed into its parameter list: through the controller's getParamValueByString, with the
// checks a host makes of its own so that a mistyped value is refused instead of guessed.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <vector>

namespace kvhost {

using namespace Steinberg;

struct ParameterSetting
{
	Vst::ParamID id;
	std::string title;
	std::string valueText;
	Vst::ParamValue normalized;
};

/** Converts "Title=Value". The value is what the controller's getParamValueByString accepts
    (for this plug-in: a number in the parameter's plain units, with or without them, "1k" for
    1000 Hz) or, for a stepped parameter, one of its value texts ("On"), compared without regard
    to case. Returns false and fills error for an unknown title (the error lists the valid
    ones), a value the controller refuses, or a plain number outside the range. */
bool parseParameterSetting (Vst::IEditController* controller, const std::string& assignment,
                            ParameterSetting& setting, std::string& error);

/** The titles of the controller's parameters, in the controller's order. */
std::vector<std::string> parameterTitles (Vst::IEditController* controller);

/** The controller's value text for a normalized value, followed by the units if it has any. */
std::string parameterValueText (Vst::IEditController* controller, const Vst::ParameterInfo& info,
                                Vst::ParamValue normalized);

} // namespace kvhost
