// A value text typed by the user, checked before a parameter converts it.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <string>

namespace kv {

/** The typed text reduced to ASCII: every other character becomes '?', which ends any number,
    so the SDK's platform-specific scanners see only plain text and read it alike. */
class TypedText
{
public:
	explicit TypedText (const Steinberg::Vst::TChar* text);

	/** True when the text begins (after blanks) with a decimal number that is finite; "nan",
	    "inf" and "1e999" are not, nor is text without a number (which the SDK's Windows
	    scanner would report as read). */
	bool startsWithFiniteNumber () const;

	const Steinberg::Vst::TChar* ascii () const { return units.c_str (); }

private:
	std::basic_string<Steinberg::Vst::TChar> units;
};

} // namespace kv
