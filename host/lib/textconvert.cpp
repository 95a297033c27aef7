/*
 * Converts between UTF-16 and UTF-8 by hand, reads and prints numbers, and spells class
 * identifiers through the SDK's FUID.
 */
#include "textconvert.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kvhost {

std::string toUtf8 (const Steinberg::char16* text)
{
	std::string out;
	// A null text gives an empty string.
	for (; text && *text; ++text)
	{
		char32_t c = static_cast<char16_t> (*text);
		// Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
		// four bytes. A lone surrogate is written as a three-byte value; a terminator after a high
		// surrogate fails the range test.
		if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
		{
			c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t> (text[1]) - 0xDC00);
			++text;
		}
		if (c < 0x80)
			out += static_cast<char> (c);
		else if (c < 0x800)
		{
			out += static_cast<char> (0xC0 | (c >> 6));
			out += static_cast<char> (0x80 | (c & 0x3F));
		}
		else if (c < 0x10000)
		{
			out += static_cast<char> (0xE0 | (c >> 12));
			out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
			out += static_cast<char> (0x80 | (c & 0x3F));
		}
		else
		{
			out += static_cast<char> (0xF0 | (c >> 18));
			out += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
			out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
			out += static_cast<char> (0x80 | (c & 0x3F));
		}
	}
	return out;
}

std::u16string toUtf16 (const std::string& utf8)
{
	std::u16string out;
	const auto byteAt = [&] (size_t i) { return static_cast<unsigned char> (utf8[i]); };
	for (size_t i = 0; i < utf8.size ();)
	{
		const unsigned char lead = byteAt (i);
		// The lead byte's top bits give the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx
		// three, 11110xxx four; any other lead byte gives 0.
		const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
		                                      : (lead >> 3) == 0x1E ? 4 : 0;
		char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
		bool valid = length != 0 && i + length <= utf8.size ();
		for (size_t k = 1; valid && k < length; ++k)
		{
			valid = (byteAt (i + k) & 0xC0) == 0x80;
			c = (c << 6) | (byteAt (i + k) & 0x3F);
		}
		// Each bad lead byte becomes one U+FFFD and only that byte is skipped, so the following
		// bytes are decoded afresh. Example of a good sequence: C3 A9 gives (0x03 << 6) | 0x29 =
		// 0xE9.
		if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
		{
			out += u'\uFFFD';
			++i;
			continue;
		}
		if (c >= 0x10000)
		{
			out += static_cast<char16_t> (0xD800 + ((c - 0x10000) >> 10));
			out += static_cast<char16_t> (0xDC00 + ((c - 0x10000) & 0x3FF));
		}
		else
			out += static_cast<char16_t> (c);
		i += length;
	}
	return out;
}

bool readNumber (const std::string& text, double& number)
{
	// Leading blanks are refused here because strtod would skip them.
	if (text.empty () || std::isspace (static_cast<unsigned char> (text.front ())))
		return false;
	char* end = nullptr;
	number = std::strtod (text.c_str (), &end);
	// The parse must consume every character; "1e999" parses to infinity and "nan" to NaN, and
	// isfinite rejects both.
	return end == text.c_str () + text.size () && std::isfinite (number);
}

std::string formatNumber (double value)
{
	char text[32];
	// Example: 1.0 / 3 prints as "0.3333333333", 0.5 as "0.5".
	std::snprintf (text, sizeof text, "%.10g", value);
	return text;
}

std::string classIdText (const Steinberg::TUID cid)
{
	// 32 hex digits plus the terminator, zero-filled.
	Steinberg::char8 text[33] {};
	Steinberg::FUID::fromTUID (cid).toString (text);
	return text;
}

} // namespace kvhost
