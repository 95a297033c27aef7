// Text between the VST3 interfaces and the command line: UTF-16 texts as UTF-8 for printing,
// UTF-8 input as UTF-16, numbers typed as text, and class identifiers.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <string>

namespace kvhost {

std::string toUtf8 (const Steinberg::char16* text);
/** Invalid UTF-8 bytes become U+FFFD. */
std::u16string toUtf16 (const std::string& utf8);

/** Reads a finite decimal number that makes up the whole text (no blanks, units or other
    trailing characters); false when the text is no such number. */
bool readNumber (const std::string& text, double& number);
/** A number as short decimal text: up to ten significant digits, no trailing zeros. */
std::string formatNumber (double value);

/** A class identifier as the SDK spells it on this platform: 32 hex digits, on Windows in COM
    form (the first eight bytes read as a GUID's Data1, Data2 and Data3), elsewhere the bytes in
    memory order. So one class reads the same on every platform, as moduleinfo.json and the
    SDK's tools expect. */
std::string classIdText (const Steinberg::TUID cid);

} // namespace kvhost
