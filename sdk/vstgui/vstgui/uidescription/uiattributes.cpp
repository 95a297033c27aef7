/*
 * Stores a view's attributes as name and text pairs in insertion order and reads them back as
 * typed values. The typed getters look up the text, parse it strictly after trimming spaces and
 * tabs, and write to their output only on success, so a caller's default survives a missing or
 * malformed attribute.
 */
#include "vstgui/uidescription/uiattributes.h"

#include <charconv>
#include <cmath>

namespace VSTGUI {
namespace {

std::string_view trimmed (std::string_view text)
{
	while (!text.empty () && (text.front () == ' ' || text.front () == '\t'))
		text.remove_prefix (1);
	while (!text.empty () && (text.back () == ' ' || text.back () == '\t'))
		text.remove_suffix (1);
	return text;
}

} // namespace

// Replaces the first entry of that name in place, keeping its position; a new name goes at the
// end.
void UIAttributes::setAttribute (const std::string& name, const std::string& value)
{
	for (auto& entry : entries)
	{
		if (entry.first == name)
		{
			entry.second = value;
			return;
		}
	}
	entries.emplace_back (name, value);
}

void UIAttributes::removeAttribute (const std::string& name)
{
	for (auto it = entries.begin (); it != entries.end (); ++it)
	{
		if (it->first == name)
		{
			entries.erase (it);
			return;
		}
	}
}

const std::string* UIAttributes::getAttributeValue (const std::string& name) const
{
	for (const auto& entry : entries)
		if (entry.first == name)
			return &entry.second;
	return nullptr;
}

std::optional<double> UIAttributes::parseNumber (const std::string& text)
{
	std::string_view view = trimmed (text);
	// std::from_chars does not accept a leading plus sign, so it is stripped here.
	if (!view.empty () && view.front () == '+')
		view.remove_prefix (1);
	double value = 0.;
	const auto result = std::from_chars (view.data (), view.data () + view.size (), value);
	// The whole trimmed text must be consumed and finite: " 12.5 " gives 12.5, but "12px" stops
	// early, and "inf" or "nan", which from_chars reads, are refused.
	if (view.empty () || result.ec != std::errc () || result.ptr != view.data () + view.size () ||
	    !std::isfinite (value))
		return std::nullopt;
	return value;
}

std::optional<int32_t> UIAttributes::parseInteger (const std::string& text)
{
	const std::string_view view = trimmed (text);
	int32_t value = 0;
	const auto result = std::from_chars (view.data (), view.data () + view.size (), value);
	// Values outside the int32_t range make from_chars report an error, so "3000000000" gives
	// nothing.
	if (view.empty () || result.ec != std::errc () || result.ptr != view.data () + view.size ())
		return std::nullopt;
	return value;
}

bool UIAttributes::getPointAttribute (const std::string& name, CPoint& point) const
{
	const std::string* value = getAttributeValue (name);
	if (!value)
		return false;
	// Splits at the first comma: "10, 20" gives (10, 20) since each half is trimmed, while "1,2,3"
	// fails because "2,3" is not wholly consumed.
	const auto comma = value->find (',');
	if (comma == std::string::npos)
		return false;
	const auto x = parseNumber (value->substr (0, comma));
	const auto y = parseNumber (value->substr (comma + 1));
	if (!x || !y)
		return false;
	point = CPoint (*x, *y);
	return true;
}

bool UIAttributes::getDoubleAttribute (const std::string& name, double& value) const
{
	const std::string* text = getAttributeValue (name);
	const auto number = text ? parseNumber (*text) : std::nullopt;
	if (!number)
		return false;
	value = *number;
	return true;
}

bool UIAttributes::getIntegerAttribute (const std::string& name, int32_t& value) const
{
	const std::string* text = getAttributeValue (name);
	const auto number = text ? parseInteger (*text) : std::nullopt;
	if (!number)
		return false;
	value = *number;
	return true;
}

bool UIAttributes::getBooleanAttribute (const std::string& name, bool& value) const
{
	const std::string* text = getAttributeValue (name);
	// Only the exact lowercase words count, without trimming, so "True" or " true" returns false
	// and leaves value unchanged.
	if (!text || (*text != "true" && *text != "false"))
		return false;
	value = *text == "true";
	return true;
}

} // namespace VSTGUI
