#include "engine/eqengine.h"

#include <algorithm>
#include <iterator>

namespace kv {

void EqEngine::clearAll ()
{
	const SimdPath path = simdPath;
	*this = EqEngine {};
	simdPath = path;
}

void EqEngine::clearState ()
{
	std::fill (std::begin (slotW1), std::end (slotW1), 0.0);
	std::fill (std::begin (slotW2), std::end (slotW2), 0.0);
}

} // namespace kv
