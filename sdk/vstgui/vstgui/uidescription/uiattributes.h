// The attributes of one view in a description: names to string values, in file order.
#pragma once

#include "vstgui/lib/cpoint.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {

class UIAttributes
{
public:
	using Entry = std::pair<std::string, std::string>;

	/** Sets a value, replacing an earlier value of the same name. */
	void setAttribute (const std::string& name, const std::string& value);
	void removeAttribute (const std::string& name);
	const std::string* getAttributeValue (const std::string& name) const;
	bool hasAttribute (const std::string& name) const { return getAttributeValue (name) != nullptr; }

	// Typed readers: false (and the output untouched) when the attribute is missing or malformed.
	/** "x, y" */
	bool getPointAttribute (const std::string& name, CPoint& point) const;
	bool getDoubleAttribute (const std::string& name, double& value) const;
	bool getIntegerAttribute (const std::string& name, int32_t& value) const;
	/** "true" or "false" */
	bool getBooleanAttribute (const std::string& name, bool& value) const;

	std::vector<Entry>::const_iterator begin () const { return entries.begin (); }
	std::vector<Entry>::const_iterator end () const { return entries.end (); }
	size_t size () const { return entries.size (); }

	/** A finite number written the C way, whatever the process's locale; spaces around it are
	    allowed. */
	static std::optional<double> parseNumber (const std::string& text);
	/** A whole decimal number in the 32-bit range. */
	static std::optional<int32_t> parseInteger (const std::string& text);

private:
	std::vector<Entry> entries;
};

} // namespace VSTGUI
