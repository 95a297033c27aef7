#include "engine/eqengine.h"

namespace kv {
namespace {

struct SlotRunner
{
	double b0, b1, b2, a1, a2;
	double w1, w2;

	// Direct form II, one sample. The order of every sum is fixed so that the output is
	// bit-identical however a block is grouped or split.
	double step (double x)
	{
		const double w = (x + kDenormalOffset) - (a2 * w2 + a1 * w1);
		const double y = (b0 * w + b1 * w1) + b2 * w2;
		w2 = w1;
		w1 = w;
		return y;
	}
};

} // namespace

void EqEngine::runBandSlot (int32 slot, int32 count, double* samples)
{
	SlotRunner runner {slotB0[slot], slotB1[slot], slotB2[slot], slotA1[slot], slotA2[slot],
	                   slotW1[slot], slotW2[slot]};

	int32 i = 0;
	for (; count - i >= 4; i += 4)
	{
		samples[i] = runner.step (samples[i]);
		samples[i + 1] = runner.step (samples[i + 1]);
		samples[i + 2] = runner.step (samples[i + 2]);
		samples[i + 3] = runner.step (samples[i + 3]);
	}
	for (; i < count; ++i)
		samples[i] = runner.step (samples[i]);

	slotW1[slot] = runner.w1;
	slotW2[slot] = runner.w2;
}

} // namespace kv
