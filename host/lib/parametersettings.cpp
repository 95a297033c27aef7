/*
 * Turns a "Title=Value" string into a parameter id and normalized value through the controller.
 * The title must equal a parameter title exactly; the value is matched first against the value
 * texts of a stepped parameter, ignoring ASCII case, and otherwise handed to the controller's
 * getParamValueByString. A converted value must lie in 0 to 1 and, when the text reads as a plain
 * number, inside the parameter's plain range; each failure fills error with a message naming the
 * valid titles, step texts or range.
 */
#include "parametersettings.h"

#include "textconvert.h"

#include <algorithm>
#include <cmath>

namespace kvhost {

namespace {

// Stepped parameters with more steps than this are not searched for a matching value text.
constexpr int32 kMostStepsToMatch = 1000;

bool findParameter (Vst::IEditController* controller, const std::string& title,
                    Vst::ParameterInfo& found)
{
	// Compares the whole title, case included, and stops at the first parameter whose title
	// matches; found then holds that parameter's info.
	const std::u16string wanted = toUtf16 (title);
	for (int32 i = 0; i < controller->getParameterCount (); ++i)
		if (controller->getParameterInfo (i, found) == kResultOk &&
		    wanted == reinterpret_cast<const char16_t*> (found.title))
			return true;
	return false;
}

std::string lowerAscii (std::string text)
{
	for (char& c : text)
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char> (c - 'A' + 'a');
	return text;
}

std::string valueTextOf (Vst::IEditController* controller, Vst::ParamID id, Vst::ParamValue normalized)
{
	Vst::String128 text {};
	if (controller->getParamStringByValue (id, normalized, text) != kResultOk)
		return {};
	return toUtf8 (text);
}

/** The normalized value of the step whose value text is the typed text, if any. */
bool matchStepText (Vst::IEditController* controller, const Vst::ParameterInfo& info,
                    const std::string& typed, Vst::ParamValue& normalized, std::string& stepTexts)
{
	// Continuous parameters (stepCount 0) and those with more than kMostStepsToMatch steps go
	// straight to getParamValueByString.
	if (info.stepCount <= 0 || info.stepCount > kMostStepsToMatch)
		return false;
	const std::string wanted = lowerAscii (typed);
	// A parameter with stepCount steps has stepCount + 1 values: stepCount 2 gives 0, 0.5 and 1.
	for (int32 step = 0; step <= info.stepCount; ++step)
	{
		const Vst::ParamValue value = static_cast<double> (step) / info.stepCount;
		const std::string text = valueTextOf (controller, info.id, value);
		// Texts seen so far are collected for the error message; on a full miss stepTexts lists
		// every step's text.
		stepTexts += (step == 0 ? "" : ", ") + text;
		if (!text.empty () && lowerAscii (text) == wanted)
		{
			normalized = value;
			return true;
		}
	}
	return false;
}

bool withinRange (double value, double bound1, double bound2)
{
	// A plain bound may carry rounding from the plug-in's mapping (2000.000000000001 for 2000).
	const double low = std::min (bound1, bound2);
	const double high = std::max (bound1, bound2);
	// Slack is relative to the bound's size, with a floor: for 2000 it is 2e-6, for bounds within
	// 1 of zero it is 1e-9.
	const auto slack = [] (double bound) { return 1e-9 * std::max (1.0, std::fabs (bound)); };
	return value >= low - slack (low) && value <= high + slack (high);
}

} // namespace

bool parseParameterSetting (Vst::IEditController* controller, const std::string& assignment,
                            ParameterSetting& setting, std::string& error)
{
	// Splits at the first '=', so the value may itself contain '='; a leading '=' leaves no title
	// and is refused.
	const auto equals = assignment.find ('=');
	if (equals == std::string::npos || equals == 0)
	{
		error = "\"" + assignment + "\" is no parameter setting; expected Title=Value";
		return false;
	}
	setting.title = assignment.substr (0, equals);
	setting.valueText = assignment.substr (equals + 1);
	if (!controller)
	{
		error = "the plug-in has no edit controller, so " + setting.title + " cannot be set by title";
		return false;
	}

	Vst::ParameterInfo info {};
	if (!findParameter (controller, setting.title, info))
	{
		error = "unknown parameter \"" + setting.title + "\"; the parameters are:";
		for (const auto& title : parameterTitles (controller))
			error += " " + title;
		return false;
	}
	setting.id = info.id;
	const std::string units = toUtf8 (info.units);
	const std::string what = setting.title + "=" + setting.valueText;

	std::string stepTexts;
	if (matchStepText (controller, info, setting.valueText, setting.normalized, stepTexts))
		return true;

	// The plug-in reads its own forms ("1k", "-3 dB", "50 %"); the host only hands it the text.
	std::u16string typed = toUtf16 (setting.valueText);
	// getParamValueByString takes a non-const TChar pointer, hence the mutable copy of the
	// converted text.
	if (controller->getParamValueByString (info.id, reinterpret_cast<Vst::TChar*> (&typed[0]),
	                                       setting.normalized) != kResultOk)
	{
		error = what + ": \"" + setting.valueText + "\" is not a number" +
		        (units.empty () ? "" : " in " + units) +
		        (stepTexts.empty () ? "" : "; the value texts are " + stepTexts);
		return false;
	}

	const double plainLow = controller->normalizedParamToPlain (info.id, 0.0);
	const double plainHigh = controller->normalizedParamToPlain (info.id, 1.0);
	// A plain number outside the range is refused rather than moved to the range's end.
	double number = 0.0;
	const bool plainNumber = readNumber (setting.valueText, number);
	// Written as a negated range test so that a NaN normalized value is refused too; the plain
	// check runs only when the text reads as a number, so texts in other forms pass on the
	// normalized check alone.
	if (!(setting.normalized >= 0.0 && setting.normalized <= 1.0) ||
	    (plainNumber && !withinRange (number, plainLow, plainHigh)))
	{
		error = what + ": the value lies outside the range of " + setting.title + ", " +
		        formatNumber (std::min (plainLow, plainHigh)) + " to " +
		        formatNumber (std::max (plainLow, plainHigh)) + (units.empty () ? "" : " " + units);
		return false;
	}
	return true;
}

std::vector<std::string> parameterTitles (Vst::IEditController* controller)
{
	std::vector<std::string> titles;
	// A null controller gives an empty list.
	for (int32 i = 0; controller && i < controller->getParameterCount (); ++i)
	{
		Vst::ParameterInfo info {};
		if (controller->getParameterInfo (i, info) == kResultOk)
			titles.push_back (toUtf8 (info.title));
	}
	return titles;
}

std::string parameterValueText (Vst::IEditController* controller, const Vst::ParameterInfo& info,
                                Vst::ParamValue normalized)
{
	const std::string units = toUtf8 (info.units);
	return valueTextOf (controller, info.id, normalized) + (units.empty () ? "" : " " + units);
}

} // namespace kvhost
