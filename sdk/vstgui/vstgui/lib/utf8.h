// Conversions between UTF-8 (the toolkit's text) and the code points and UTF-16 of other APIs.
#pragma once

#include <string>
#include <string_view>

namespace VSTGUI {

/** Decodes UTF-8; every malformed or overlong sequence becomes U+FFFD. */
std::u32string decodeUTF8 (std::string_view text);
/** Encodes UTF-16 (as VST3 strings carry it) as UTF-8; unpaired surrogates become U+FFFD. */
std::string encodeUTF8 (std::u16string_view text);
/** UTF-8 as the UTF-16 a VST3 string holds (malformed sequences as U+FFFD). */
std::u16string encodeUTF16 (std::string_view utf8);
/** Encodes code points as UTF-8; surrogates and points beyond U+10FFFF become U+FFFD. */
std::string encodeUTF8 (std::u32string_view text);

} // namespace VSTGUI
