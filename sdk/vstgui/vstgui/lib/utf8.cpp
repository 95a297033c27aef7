/*
 * Converts text between UTF-8, UTF-16 and UTF-32 code points. The decoder and both encoders
 * replace anything they cannot represent with U+FFFD rather than failing, so every output is well
 * formed. encodeUTF16 goes through decodeUTF8 first, and so inherits its replacement rules.
 */
#include "vstgui/lib/utf8.h"

namespace VSTGUI {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Takes only points up to U+10FFFF; every caller replaces larger ones first. For example, U+00E9
// becomes 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUTF8 (std::string& out, char32_t cp)
{
	if (cp < 0x80)
		out += static_cast<char> (cp);
	else if (cp < 0x800)
	{
		out += static_cast<char> (0xC0 | (cp >> 6));
		out += static_cast<char> (0x80 | (cp & 0x3F));
	}
	else if (cp < 0x10000)
	{
		out += static_cast<char> (0xE0 | (cp >> 12));
		out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (cp & 0x3F));
	}
	else
	{
		out += static_cast<char> (0xF0 | (cp >> 18));
		out += static_cast<char> (0x80 | ((cp >> 12) & 0x3F));
		out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (cp & 0x3F));
	}
}

} // namespace

std::u32string decodeUTF8 (std::string_view text)
{
	std::u32string out;
	// No input byte yields more than one code point, so this much is always enough.
	out.reserve (text.size ());
	size_t i = 0;
	while (i < text.size ())
	{
		const auto lead = static_cast<unsigned char> (text[i]);
		int extra = 0;
		char32_t cp = 0;
		char32_t minimum = 0;
		if (lead < 0x80)
		{
			out += lead;
			++i;
			continue;
		}
		if ((lead & 0xE0) == 0xC0)
			extra = 1, cp = lead & 0x1F, minimum = 0x80;
		else if ((lead & 0xF0) == 0xE0)
			extra = 2, cp = lead & 0x0F, minimum = 0x800;
		else if ((lead & 0xF8) == 0xF0)
			extra = 3, cp = lead & 0x07, minimum = 0x10000;
		else
		{
			// A stray continuation byte, or a lead byte of 0xF8 or more, costs exactly one
			// replacement for that single byte.
			out += kReplacement;
			++i;
			continue;
		}
		size_t j = i + 1;
		// The byte that stops the loop is not consumed, so it starts the next sequence. A
		// truncated sequence therefore yields one U+FFFD for all the bytes taken so far.
		for (; j < text.size () && j <= i + static_cast<size_t> (extra); ++j)
		{
			const auto next = static_cast<unsigned char> (text[j]);
			if ((next & 0xC0) != 0x80)
				break;
			cp = (cp << 6) | (next & 0x3F);
		}
		const bool complete = j == i + 1 + static_cast<size_t> (extra);
		// The minimum check rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it
		// becomes U+FFFD.
		const bool valid = complete && cp >= minimum && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
		out += valid ? cp : kReplacement;
		i = j;
	}
	return out;
}

std::string encodeUTF8 (std::u16string_view text)
{
	std::string out;
	out.reserve (text.size ());
	for (size_t i = 0; i < text.size (); ++i)
	{
		char32_t unit = text[i];
		if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size () && text[i + 1] >= 0xDC00 &&
		    text[i + 1] <= 0xDFFF)
		{
			// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
			unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
			++i;
		}
		else if (unit >= 0xD800 && unit <= 0xDFFF)
			unit = kReplacement;
		appendUTF8 (out, unit);
	}
	return out;
}

std::string encodeUTF8 (std::u32string_view text)
{
	std::string out;
	out.reserve (text.size ());
	for (char32_t point : text)
		appendUTF8 (out, (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF ? kReplacement : point);
	return out;
}

std::u16string encodeUTF16 (std::string_view utf8)
{
	std::u16string units;
	for (char32_t point : decodeUTF8 (utf8))
	{
		// 0x1F600 − 0x10000 = 0xF600, giving the high surrogate 0xD800 + 0x3D and the low
		// surrogate 0xDC00 + 0x200. Decoded points are never surrogates, so the plain cast below
		// is exact.
		if (point >= 0x10000)
		{
			units += static_cast<char16_t> (0xD800 + ((point - 0x10000) >> 10));
			units += static_cast<char16_t> (0xDC00 + ((point - 0x10000) & 0x3FF));
		}
		else
			units += static_cast<char16_t> (point);
	}
	return units;
}

} // namespace VSTGUI
