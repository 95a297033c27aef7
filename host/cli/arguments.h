// The arguments of one command: options ("--block 512", "--block=512", "-o FILE"), parameter
// settings ("Gain_MF2=6") and the remaining positional arguments.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kvhost {

class Arguments
{
public:
	/** Options in valueOptions take a value, those in flags take none; "-o" stands for
	    "--output". Anything else that begins with "-" is refused with a usage error, as is a
	    value option without its value. An argument that contains "=" is a setting. */
	Arguments (const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
	           const std::set<std::string>& flags = {});

	const std::vector<std::string>& positionals () const { return positionalList; }
	const std::vector<std::string>& settings () const { return settingList; }

	bool flag (const std::string& name) const;
	/** The value of the option's last occurrence. */
	std::optional<std::string> value (const std::string& name) const;
	/** The values of all occurrences, in order. */
	std::vector<std::string> values (const std::string& name) const;

	/** The option's value as a number within [lowest, highest], or fallback when it is absent;
	    a usage error when it is not such a number. */
	double number (const std::string& name, double fallback, double lowest, double highest) const;
	int integer (const std::string& name, int fallback, int lowest, int highest) const;

private:
	struct Option
	{
		std::string name;
		std::string value;
	};
	std::vector<Option> optionList;
	std::vector<std::string> positionalList;
	std::vector<std::string> settingList;
};

} // namespace kvhost
