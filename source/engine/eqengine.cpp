/*
 * Resets the engine completely or only its filter state, and reports whether any running slot
 * still holds state above the rung-out level.
 */
#include "engine/eqengine.h"

#include "engine/ringout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kv {

void EqEngine::clearAll ()
{
	// Assigning a fresh engine would pick the fastest path again, so the chosen path is saved and
	// restored.
	const SimdPath path = simdPath;
	*this = EqEngine {};
	simdPath = path;
}

void EqEngine::clearState ()
{
	std::fill (std::begin (slotW1), std::end (slotW1), 0.0);
	std::fill (std::begin (slotW2), std::end (slotW2), 0.0);
}

bool EqEngine::isRinging () const
{
	for (int32 slot = 0; slot < kNumSlots; ++slot)
		if (isSlotActive (slot) &&
		    (std::fabs (slotW1[slot]) > kRungOutLevel || std::fabs (slotW2[slot]) > kRungOutLevel))
			return true;
	return false;
}

} // namespace kv
