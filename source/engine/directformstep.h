// One sample of a coefficient set in direct form II, as every scalar section of the engine runs
// it. The order of every sum is fixed so that the output is bit-identical however a block is
// grouped or split (the vector kernels keep the same order lane by lane).
#pragma once

#include "engine/biquadcoefficients.h"
#include "engine/sectionchain.h"

namespace kv {

/** Filters x and advances the state words w1 (the newer) and w2. */
inline double directFormStep (const BiquadCoefficients& set, double& w1, double& w2, double x)
{
	const double w = (x + kDenormalOffset) - (set.a2 * w2 + set.a1 * w1);
	const double y = (set.b0 * w + set.b1 * w1) + set.b2 * w2;
	w2 = w1;
	w1 = w;
	return y;
}

} // namespace kv
