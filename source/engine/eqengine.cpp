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

} // namespace kv

#include <cmath>
namespace kv {
// Interim: the band designs arrive with the engine; until then only the level target is set.
void EqEngine::updateCoefficients (const PlugParams& params, double /*sampleRate*/)
{
	levelTarget = std::pow (10.0, (params.level * 48.0 - 36.0) * 0.05);
}
} // namespace kv
