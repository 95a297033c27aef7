/*
 * Runs one slot's biquad in place over a single channel's block, starting from the slot's saved
 * state and storing it back.
 */
#include "engine/directformstep.h"
#include "engine/eqengine.h"

namespace kv {

void EqEngine::runBandSlot (int32 slot, int32 count, double* samples)
{
	const BiquadCoefficients set = coefficients (slot);
	// The state is held in locals for the loop and must be stored back afterwards, otherwise the
	// next block restarts from old state.
	double w1 = slotW1[slot];
	double w2 = slotW2[slot];

	int32 i = 0;
	// Unrolled by four, with the remainder done one at a time.
	for (; count - i >= 4; i += 4)
	{
		samples[i] = directFormStep (set, w1, w2, samples[i]);
		samples[i + 1] = directFormStep (set, w1, w2, samples[i + 1]);
		samples[i + 2] = directFormStep (set, w1, w2, samples[i + 2]);
		samples[i + 3] = directFormStep (set, w1, w2, samples[i + 3]);
	}
	for (; i < count; ++i)
		samples[i] = directFormStep (set, w1, w2, samples[i]);

	slotW1[slot] = w1;
	slotW2[slot] = w2;
}

} // namespace kv
