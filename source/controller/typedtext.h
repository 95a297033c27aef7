// A value text typed by the user, read the way people type values for these units.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <optional>
#include <string>

namespace kv {

/** The typed text reduced to ASCII: every other character becomes '?', so the reader below
    sees only plain text and reads it alike on every platform. */
class TypedText
{
public:
	explicit TypedText (const Steinberg::Vst::TChar* text);

	/** The plain value of a text such as "2.5k", "2.5 kHz", "-3 dB", "+4", "50 %", " 800 Hz ",
	    "1,5" or "1e3": blanks around it, a sign, one decimal point or one decimal comma, an
	    exponent, then nothing but the parameter's units (any case, with or without a blank)
	    or, for "Hz", "k" or "kHz" for thousands. Empty for any other text and for numbers
	    that are not finite ("nan", "inf", "1e999"). The value is not limited to a range. */
	std::optional<double> plainValue (const std::u16string& units) const;

	/** True when the whole text, without the blanks around it, is the word in any case. */
	bool isWord (const char* word) const;

private:
	std::string ascii;
};

} // namespace kv
