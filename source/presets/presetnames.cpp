/*
 * Turns typed text into a preset file name: decodes UTF-8 to code points, replaces refused
 * characters with a dash, trims dots and spaces at the ends, encodes again up to kMaxNameBytes and
 * prefixes an underscore to Windows device names. Working on code points keeps both the filtering
 * and the byte limit from splitting a multi-byte character.
 */
#include "presets/presetnames.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace kv {
namespace {

// Windows refuses these anywhere in a name; the separators of both systems are among them.
bool isForbidden (char32_t c)
{
	// C0 and C1 control characters and DEL are refused along with the punctuation.
	return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == '/' || c == '\\' || c == ':' ||
	       c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// Encodes one code point in one to four bytes by its range; decodeUtf8 yields only values up to
// 0x10FFFF outside the surrogates.
void appendUtf8 (std::string& out, char32_t c)
{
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

/** The code points of well-formed UTF-8; malformed bytes are dropped. */
std::u32string decodeUtf8 (const std::string& text)
{
	std::u32string out;
	for (size_t i = 0; i < text.size ();)
	{
		const auto byte = static_cast<unsigned char> (text[i]);
		// The lead byte gives the length: 110xxxxx two, 1110xxxx three, 11110xxx four; a lone
		// continuation byte, a byte from 0xF8 up, or a sequence cut off by the end is dropped one
		// byte at a time.
		const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
		if (length == 0 || i + length > text.size ())
		{
			++i;
			continue;
		}
		// 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
		// 0x07 for four.
		char32_t c = length == 1 ? byte : byte & (0x7F >> length);
		bool wellFormed = true;
		for (int k = 1; k < length; ++k)
		{
			const auto next = static_cast<unsigned char> (text[i + k]);
			wellFormed = wellFormed && (next & 0xC0) == 0x80;
			c = (c << 6) | (next & 0x3F);
		}
		static constexpr std::array<char32_t, 5> kSmallest {0, 0, 0x80, 0x800, 0x10000};
		// Overlong forms, values beyond 0x10FFFF and surrogates are dropped; C0 80, for example,
		// decodes to 0, below the two-byte smallest value 0x80.
		if (wellFormed && c >= kSmallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF))
			out += c;
		// After a bad continuation byte only the lead is skipped, so that byte is read again as a
		// new lead and a valid character there survives.
		i += wellFormed ? length : 1;
	}
	return out;
}

bool isTrimmed (char32_t c)
{
	return c == ' ' || c == '.';
}

std::u32string trimmed (const std::u32string& text)
{
	size_t first = 0;
	size_t last = text.size ();
	while (first < last && isTrimmed (text[first]))
		++first;
	while (last > first && isTrimmed (text[last - 1]))
		--last;
	return text.substr (first, last - first);
}

std::string upperAscii (std::string text)
{
	for (char& c : text)
		c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
	return text;
}

/** Windows opens a device for these names, with any extension after them. */
bool isDeviceName (const std::string& name)
{
	// The stem before the first dot decides, so CON.txt and con.tar.gz both count, case aside.
	const std::string stem = upperAscii (name.substr (0, name.find ('.')));
	static constexpr std::array<const char*, 4> kDevices {"CON", "PRN", "AUX", "NUL"};
	for (const char* device : kDevices)
		if (stem == device)
			return true;
	// COM and LPT followed by one digit, 0 included.
	return stem.size () == 4 && (stem.compare (0, 3, "COM") == 0 || stem.compare (0, 3, "LPT") == 0) &&
	       stem[3] >= '0' && stem[3] <= '9';
}

} // namespace

std::string safePresetName (const std::string& typedUtf8, bool* cut)
{
	if (cut)
		*cut = false;
	std::u32string kept;
	for (const char32_t c : decodeUtf8 (typedUtf8))
		kept += isForbidden (c) ? U'-' : c;
	// Trimming comes after the replacement, so a dash from a forbidden character at either end
	// stays; only dots and spaces go.
	kept = trimmed (kept);

	std::string name;
	for (const char32_t c : kept)
	{
		std::string encoded;
		appendUtf8 (encoded, c);
		// The limit is checked per whole character, so the name stops before one that would cross
		// it: 99 ASCII bytes followed by é, which takes 2 bytes, give 99 bytes and set cut.
		if (name.size () + encoded.size () > kMaxNameBytes)
		{
			if (cut)
				*cut = true;
			break;
		}
		name += encoded;
	}
	// The cut may leave a dot or a space at the end.
	name.erase (name.find_last_not_of (" .") + 1);
	// NUL becomes _NUL; an empty result is returned as it is.
	if (!name.empty () && isDeviceName (name))
		name = "_" + name;
	return name;
}

bool isPresetFileName (const std::string& fileName)
{
	// The name must be longer than the extension, so .vstpreset alone does not count; the
	// case-free comparison accepts .VSTPRESET too.
	const std::string extension = kPresetExtension;
	return fileName.size () > extension.size () &&
	       upperAscii (fileName.substr (fileName.size () - extension.size ())) == upperAscii (extension);
}

} // namespace kv
