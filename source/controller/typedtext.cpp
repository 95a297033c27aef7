#include "controller/typedtext.h"

#include <cmath>
#include <cstdio>

namespace kv {

TypedText::TypedText (const Steinberg::Vst::TChar* text)
{
	for (; text && *text; ++text)
		units.push_back (*text < 0x80 ? *text : Steinberg::Vst::TChar ('?'));
}

bool TypedText::startsWithFiniteNumber () const
{
	const std::string narrow (units.begin (), units.end ());
	double number = 0.0;
	return std::sscanf (narrow.c_str (), "%lf", &number) == 1 && std::isfinite (number);
}

} // namespace kv
