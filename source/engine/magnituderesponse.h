// Magnitude responses of coefficient sets, for the designs' checks and the response display.
#pragma once

#include "engine/biquadcoefficients.h"

namespace kv {

class EqEngine;

/** |H(e^jw)| of one section at frequencyHz, w = 2 pi frequencyHz / sampleRate. */
double magnitudeResponse (const BiquadCoefficients& set, double frequencyHz, double sampleRate);

/** The product of the magnitude responses of the slots that a channel (0 left, 1 right) runs;
    1 when it runs none. */
double channelMagnitudeResponse (const EqEngine& engine, int channel, double frequencyHz,
                                 double sampleRate);

} // namespace kv
