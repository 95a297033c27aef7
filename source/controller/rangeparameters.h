// The continuous parameters: a linear and an exponential mapping between normalized and plain
// values, each printing its plain value with the parameter's display precision.
#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace kv {

using namespace Steinberg;

/** Linear plain range (gains, level, range). Values whose magnitude rounds to nothing print as
    an unsigned zero, so a gain at its centre never shows "-0.0". */
class KvRangeParameter : public Vst::RangeParameter
{
public:
	KvRangeParameter (const Vst::TChar* title, Vst::ParamID id, const Vst::TChar* units,
	                  Vst::ParamValue plainMin, Vst::ParamValue plainMax,
	                  Vst::ParamValue plainDefault, int32 flags);

	void toString (Vst::ParamValue normalized, Vst::String128 string) const override;
};

/** Exponential plain range (frequencies, Q): equal ratios of plain value take equal normalized
    steps. Requires 0 < min < max. */
class KvExpRangeParameter : public Vst::RangeParameter
{
public:
	KvExpRangeParameter (const Vst::TChar* title, Vst::ParamID id, const Vst::TChar* units,
	                     Vst::ParamValue plainMin, Vst::ParamValue plainMax,
	                     Vst::ParamValue plainDefault, int32 flags);

	void toString (Vst::ParamValue normalized, Vst::String128 string) const override;
	Vst::ParamValue toPlain (Vst::ParamValue normalized) const override;
	Vst::ParamValue toNormalized (Vst::ParamValue plain) const override;
};

} // namespace kv
