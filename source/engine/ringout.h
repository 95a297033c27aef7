// How long the bands ring once their input stops: the level below which a band counts as rung
// out, and the time the slowest band the parameter ranges allow needs to fall by 120 dB.
#pragma once

#include <cstdint>

namespace kv {

/** A slot whose state words are all at most this size (in absolute value) has rung out: the
    processor may then skip the filters for a block flagged silent. */
constexpr double kRungOutLevel = 1e-6;

/** The largest pole radius of any band design the parameter ranges allow at this rate: the
    designs at the ends of the frequency and Q ranges, over the gains a band can be designed
    for (the gain times Range, so anything from -16 to +16 dB). */
double largestPoleRadius (double sampleRate);

/** The samples in which the impulse response of that slowest pole falls by 120 dB at this rate
    (0 for a rate that is not a positive finite number). Costs a few thousand designs: call it
    when the rate changes, never per block. */
uint32_t ringOutSamples (double sampleRate);

} // namespace kv
