#include "controller/rangeparameters.h"

#include "pluginterfaces/base/ustring.h"

#include <cmath>
#include <cstdio>

namespace kv {
namespace {

// Plain values this close to zero print as "0.0" rather than "-0.0" or "0.0000".
constexpr Vst::ParamValue kZeroSnap = 5e-5;

// The description both range classes share: title and units cut to what a String128 holds,
// no short title, continuous, in the root unit.
void describe (Vst::ParameterInfo& info, const Vst::TChar* title, Vst::ParamID id,
               const Vst::TChar* units, int32 flags)
{
	UString (info.title, str16BufferSize (Vst::String128)).assign (title);
	if (units)
		UString (info.units, str16BufferSize (Vst::String128)).assign (units);
	info.flags = flags;
	info.id = id;
	info.stepCount = 0;
	info.unitId = Vst::kRootUnitId;
}

// Prints with the C library's "%.*lf" (MinGW's C++ headers select its standard-conforming
// printf, so both platforms give the same text) and widens the ASCII result. A text that fails
// or would not fit leaves the buffer empty rather than showing a cut-off number.
void printPlain (Vst::ParamValue plain, int32 precision, Vst::String128 string)
{
	char text[128];
	const int length = std::snprintf (text, sizeof (text), "%.*lf", precision, plain);
	if (length < 0 || length >= static_cast<int> (sizeof (text)))
	{
		string[0] = 0;
		return;
	}
	for (int i = 0; i <= length; ++i)
		string[i] = static_cast<Vst::TChar> (static_cast<unsigned char> (text[i]));
}

} // namespace

KvRangeParameter::KvRangeParameter (const Vst::TChar* title, Vst::ParamID id,
                                    const Vst::TChar* units, Vst::ParamValue plainMin,
                                    Vst::ParamValue plainMax, Vst::ParamValue plainDefault,
                                    int32 flags)
{
	minPlain = plainMin;
	maxPlain = plainMax;
	describe (info, title, id, units, flags);
	info.defaultNormalizedValue = valueNormalized = toNormalized (plainDefault);
}

void KvRangeParameter::toString (Vst::ParamValue normalized, Vst::String128 string) const
{
	Vst::ParamValue plain = toPlain (normalized);
	if (!(std::fabs (plain) >= kZeroSnap)) // also catches NaN
		plain = 0.0;
	printPlain (plain, getPrecision (), string);
}

// The base class's own constructor would convert the default with the linear mapping (a
// virtual call from a base constructor never reaches this class), hence the empty base.
KvExpRangeParameter::KvExpRangeParameter (const Vst::TChar* title, Vst::ParamID id,
                                          const Vst::TChar* units, Vst::ParamValue plainMin,
                                          Vst::ParamValue plainMax, Vst::ParamValue plainDefault,
                                          int32 flags)
{
	minPlain = plainMin;
	maxPlain = plainMax;
	describe (info, title, id, units, flags);
	info.defaultNormalizedValue = valueNormalized = toNormalized (plainDefault);
}

void KvExpRangeParameter::toString (Vst::ParamValue normalized, Vst::String128 string) const
{
	printPlain (toPlain (normalized), getPrecision (), string);
}

Vst::ParamValue KvExpRangeParameter::toPlain (Vst::ParamValue normalized) const
{
	const Vst::ParamValue min = getMin ();
	const Vst::ParamValue logRatio = std::log (getMax () / min);
	return min * std::exp (logRatio * normalized);
}

Vst::ParamValue KvExpRangeParameter::toNormalized (Vst::ParamValue plain) const
{
	return std::log (plain / getMin ()) / std::log (getMax () / getMin ());
}

} // namespace kv
