/*
 * Sorts one command's arguments into options, settings and positionals in a single left-to-right
 * pass, then answers every query by scanning the stored options. Options keep their command-line
 * order, so value gives the last occurrence of a name and values gives all of them. number and
 * integer add range and whole-number checks on top of value, and throw usage errors, which main
 * turns into exit code 2.
 */
#include "arguments.h"

#include "commanderror.h"
#include "textconvert.h"

#include <cmath>

namespace kvhost {

Arguments::Arguments (const std::vector<std::string>& arguments,
                      const std::set<std::string>& valueOptions, const std::set<std::string>& flags)
{
	for (size_t i = 0; i < arguments.size (); ++i)
	{
		std::string argument = arguments[i];
		// Anything shorter than two characters or not starting with "-" is data, so a lone "-" is
		// a positional and "Gain_MF2=6" a setting.
		if (argument.size () < 2 || argument[0] != '-')
		{
			if (argument.find ('=') != std::string::npos)
				settingList.push_back (argument);
			else
				positionalList.push_back (argument);
			continue;
		}
		// Only the bare "-o" is rewritten, so "-o=FILE" keeps the name "-o" and is refused as
		// unknown unless "-o" is itself a value option.
		if (argument == "-o")
			argument = "--output";
		std::string name = argument;
		std::optional<std::string> inlineValue;
		const auto equals = argument.find ('=');
		if (equals != std::string::npos)
		{
			name = argument.substr (0, equals);
			inlineValue = argument.substr (equals + 1);
		}
		// A flag written with "=value" falls through, and is accepted only if the same name is
		// also a value option.
		if (flags.count (name) && !inlineValue)
			optionList.push_back ({name, {}});
		else if (valueOptions.count (name))
		{
			if (!inlineValue && i + 1 >= arguments.size ())
				throw usageError ("option " + name + " needs a value");
			// The next argument is taken as the value even when it begins with "-": "--output
			// --block" stores "--block" as the output.
			optionList.push_back ({name, inlineValue ? *inlineValue : arguments[++i]});
		}
		else
			throw usageError ("unknown option " + argument);
	}
}

// Matches any occurrence of the name, so it also reports whether a value option was given.
bool Arguments::flag (const std::string& name) const
{
	for (const auto& option : optionList)
		if (option.name == name)
			return true;
	return false;
}

std::optional<std::string> Arguments::value (const std::string& name) const
{
	const auto all = values (name);
	if (all.empty ())
		return std::nullopt;
	return all.back ();
}

std::vector<std::string> Arguments::values (const std::string& name) const
{
	std::vector<std::string> result;
	for (const auto& option : optionList)
		if (option.name == name)
			result.push_back (option.value);
	return result;
}

double Arguments::number (const std::string& name, double fallback, double lowest, double highest) const
{
	const auto text = value (name);
	if (!text)
		return fallback;
	double result = 0.0;
	// The fallback skips this range check; for example, "--block 0" with lowest 1 is refused, but
	// an absent --block returns the fallback unchecked.
	if (!readNumber (*text, result) || result < lowest || result > highest)
		throw usageError (name + " " + *text + ": expected a number from " + formatNumber (lowest) +
		                  " to " + formatNumber (highest));
	return result;
}

int Arguments::integer (const std::string& name, int fallback, int lowest, int highest) const
{
	const double result = number (name, fallback, lowest, highest);
	// The range is checked in double before the cast, so "1e10" is refused there; "512.5" passes
	// the range and is refused here.
	if (result != std::floor (result))
		throw usageError (name + " " + *value (name) + ": expected a whole number");
	return static_cast<int> (result);
}

} // namespace kvhost
