#include "controller/typedtext.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace kv {
namespace {

constexpr double kThousand = 1000.0;

bool isBlank (char c)
{
	return c == ' ' || c == '\t';
}

bool isDigit (char c)
{
	return c >= '0' && c <= '9';
}

std::string trimmed (const std::string& text)
{
	size_t first = 0;
	size_t last = text.size ();
	while (first < last && isBlank (text[first]))
		++first;
	while (last > first && isBlank (text[last - 1]))
		--last;
	return text.substr (first, last - first);
}

std::string lowered (std::string text)
{
	for (char& c : text)
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char> (c - 'A' + 'a');
	return text;
}

/** Reads the number at the start of text into C-locale form (a comma becomes the decimal
    point); returns how many characters it took, 0 when there is no number. */
size_t scanNumber (const std::string& text, std::string& number)
{
	size_t i = 0;
	if (i < text.size () && (text[i] == '+' || text[i] == '-'))
		number += text[i++];
	size_t digits = 0;
	bool point = false;
	for (; i < text.size (); ++i)
	{
		const char c = text[i];
		if (isDigit (c))
		{
			number += c;
			++digits;
		}
		else if ((c == '.' || c == ',') && !point)
		{
			point = true;
			number += '.';
		}
		else
			break;
	}
	if (digits == 0)
		return 0;
	// An exponent counts only with its digits; a lone "e" is left for the units to refuse.
	if (i < text.size () && (text[i] == 'e' || text[i] == 'E'))
	{
		size_t j = i + 1;
		std::string exponent = "e";
		if (j < text.size () && (text[j] == '+' || text[j] == '-'))
			exponent += text[j++];
		const size_t firstDigit = j;
		while (j < text.size () && isDigit (text[j]))
			exponent += text[j++];
		if (j > firstDigit)
		{
			number += exponent;
			i = j;
		}
	}
	return i;
}

/** The factor that the text after the number stands for, or 0 when it is not one of the
    parameter's units. */
double unitFactor (const std::string& suffix, const std::u16string& units)
{
	if (suffix.empty ())
		return 1.0;
	std::string unitText;
	for (char16_t c : units)
		unitText += c < 0x80 ? static_cast<char> (c) : '?';
	unitText = lowered (unitText);
	if (!unitText.empty () && suffix == unitText)
		return 1.0;
	if (unitText == "hz" && (suffix == "k" || suffix == "khz"))
		return kThousand;
	return 0.0;
}

} // namespace

TypedText::TypedText (const Steinberg::Vst::TChar* text)
{
	for (; text && *text; ++text)
		ascii.push_back (*text < 0x80 ? static_cast<char> (*text) : '?');
}

std::optional<double> TypedText::plainValue (const std::u16string& units) const
{
	const std::string text = trimmed (ascii);
	std::string number;
	const size_t length = scanNumber (text, number);
	if (length == 0)
		return std::nullopt;
	const double factor = unitFactor (lowered (trimmed (text.substr (length))), units);
	if (factor == 0.0)
		return std::nullopt;
	// The classic locale reads a point whatever locale the host runs in.
	std::istringstream reader (number);
	reader.imbue (std::locale::classic ());
	double value = 0.0;
	if (!(reader >> value) || !std::isfinite (value * factor))
		return std::nullopt;
	return value * factor;
}

bool TypedText::isWord (const char* word) const
{
	return word && lowered (trimmed (ascii)) == word;
}

} // namespace kv
