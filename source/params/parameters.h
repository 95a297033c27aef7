// The one list of parameters that the processor and the controller agree on.
#pragma once

#include "engine/plugparams.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <array>
#include <cstddef>

namespace kv {

using Steinberg::Vst::ParamID;

enum class ParamKind
{
	toggle,      // plain parameter, step count 1, on above 0.5
	linear,      // plain = min + n * (max - min)
	exponential  // plain = min * exp(ln(max / min) * n)
};

struct ParamSpec
{
	ParamID id;
	const char16_t* title;
	const char16_t* units;  // empty for toggles and Q
	ParamKind kind;
	double plainMin;
	double plainMax;
	double plainDefault;    // toggles: the normalized default
	int stepCount;
	int flags;              // ParameterInfo flags
	int precision;          // decimals of the value text (range parameters)
};

namespace ParamIds {
constexpr ParamID kBypass = 0;
constexpr ParamID kLevel = 1;
constexpr ParamID kRange = 2;
// Band b owns gain 3 + 4b, frequency 4 + 4b, Q 5 + 4b (peaking bands only), switch 6 + 4b.
constexpr ParamID kBandBase = 3;
constexpr ParamID kBandStride = 4;
constexpr ParamID kLast = 26;
constexpr ParamID gain (int band) { return kBandBase + kBandStride * ParamID (band); }
constexpr ParamID frequency (int band) { return gain (band) + 1; }
constexpr ParamID q (int band) { return gain (band) + 2; }
constexpr ParamID enabled (int band) { return gain (band) + 3; }
} // namespace ParamIds

constexpr std::size_t kNumParameters = 25;

/** All parameters in registration order. */
const std::array<ParamSpec, kNumParameters>& parameterTable ();

/** The entry for an identifier, or null for identifiers without parameter (5, 25, above 26). */
const ParamSpec* findParameter (ParamID id);

/** A switch's normalized value as the processor reads it: on above 0.5. */
inline bool isSwitchOn (double normalized) { return normalized > 0.5; }

/** Stores a parameter's normalized value in the record's field for it; false (record unchanged)
    for an identifier without parameter. Allocates nothing: the audio thread calls it. */
bool storeParameterValue (PlugParams& record, ParamID id, double normalized);

/** The normalized value of a parameter as the record holds it (switches 0 or 1); 0 for an
    identifier without parameter. The counterpart of storeParameterValue. */
double parameterValue (const PlugParams& record, ParamID id);

} // namespace kv
