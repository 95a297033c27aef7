/*
 * Prints a header with the parameter count, then one fixed-width row per readable parameter. Each
 * row shows the default or the current normalized value, together with the controller's text for
 * that same value.
 */
#include "parametertable.h"

#include "textconvert.h"

#include <cstdio>
#include <iomanip>

namespace kvhost {

using namespace Steinberg;

void printParameterTable (Vst::IEditController* controller, ShownValue shown, std::ostream& out)
{
	const bool defaults = shown == ShownValue::defaultValue;
	out << "Parameters (" << controller->getParameterCount () << ")\n"
	    << "    id  title                 units  " << (defaults ? "default" : "value  ") << "  text\n";
	for (int32 i = 0; i < controller->getParameterCount (); ++i)
	{
		Vst::ParameterInfo info {};
		if (controller->getParameterInfo (i, info) != kResultOk)
			continue;
		const Vst::ParamValue value =
		    defaults ? info.defaultNormalizedValue : controller->getParamNormalized (info.id);
		Vst::String128 text {};
		controller->getParamStringByValue (info.id, value, text);
		char valueText[32];
		std::snprintf (valueText, sizeof valueText, "%.6f", value);
		// std::left applies to the title, units and value columns, and std::right restores right
		// alignment at the end of the row, so the next row's id lines up.
		out << "  " << std::setw (4) << info.id << "  " << std::left << std::setw (20)
		    << toUtf8 (info.title) << "  " << std::setw (5) << toUtf8 (info.units) << "  "
		    << std::setw (8) << valueText << " " << toUtf8 (text) << std::right << "\n";
	}
}

} // namespace kvhost
