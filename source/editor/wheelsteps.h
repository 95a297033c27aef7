// How far one wheel notch (or arrow key) moves each kind of parameter: a musical step rather
// than a fixed share of the range.
#pragma once

#include "params/parameters.h"

namespace kv {

/** The normalized step of one notch: 0.5 dB of gain or level, 1/12 octave of frequency, the
    same ratio of Q, 1 % of Range; 0 for switches, which the wheel does not move. */
double wheelStep (const ParamSpec& entry);

} // namespace kv
