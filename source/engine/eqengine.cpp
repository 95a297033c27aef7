#include "engine/eqengine.h"

#include <algorithm>

namespace kv {

void EqEngine::clearAll ()
{
	*this = EqEngine {};
}

void EqEngine::clearState ()
{
	std::fill (std::begin (slotW1), std::end (slotW1), 0.0);
	std::fill (std::begin (slotW2), std::end (slotW2), 0.0);
}

BiquadCoefficients EqEngine::coefficients (int32 slot) const
{
	return {slotB0[slot], slotB1[slot], slotB2[slot], slotA1[slot], slotA2[slot]};
}

void EqEngine::setCoefficients (int32 slot, const BiquadCoefficients& set)
{
	slotB0[slot] = set.b0;
	slotB1[slot] = set.b1;
	slotB2[slot] = set.b2;
	slotA1[slot] = set.a1;
	slotA2[slot] = set.a2;
}

} // namespace kv
