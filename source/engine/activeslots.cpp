// One block through every active band slot of both channels and the level ramp, with the
// kernel of the chosen instruction set.
#include "engine/eqengine.h"

namespace kv {
namespace {

static_assert (kMaxChainStages == kNumBands, "a chain holds at most one stage per band");

const ChainKernels& chainKernels (SimdPath path)
{
	return path == SimdPath::avx2 ? kAvx2ChainKernels : kSse2ChainKernels;
}

template <typename Sample>
ChainKernel<Sample> chainKernel (const ChainKernels& kernels, int32 stages)
{
	if constexpr (sizeof (Sample) == sizeof (float))
		return kernels.toFloat[stages];
	else
		return kernels.toDouble[stages];
}

} // namespace

template <typename Sample>
void EqEngine::runActiveSlots (double* left, double* right, Sample* outLeft, Sample* outRight,
                               int32 count, OutputRamp& ramp)
{
	int32 leftSlots[kNumBands];
	int32 rightSlots[kNumBands];
	int32 leftCount = 0;
	int32 rightCount = 0;
	for (int32 band = 0; band < kNumBands; ++band)
	{
		if (isSlotActive (band))
			leftSlots[leftCount++] = band;
		if (isSlotActive (band + kNumBands))
			rightSlots[rightCount++] = band + kNumBands;
	}

	// The channels pair up from their last active slot backwards. Both run the same bands unless
	// the slots were set apart by hand; then the first slots of the longer channel run alone.
	int32 leftFirst = 0;
	int32 rightFirst = 0;
	for (; leftCount - leftFirst > rightCount - rightFirst; ++leftFirst)
		runBandSlot (leftSlots[leftFirst], count, left);
	for (; rightCount - rightFirst > leftCount - leftFirst; ++rightFirst)
		runBandSlot (rightSlots[rightFirst], count, right);
	// The pipeline fills and drains within the block; a block shorter than that runs slot by
	// slot, and only the ramp is left to the kernel.
	const ChainKernels& kernels = chainKernels (simdPath);
	if (count < kernels.skew * (leftCount - leftFirst - 1))
	{
		for (; leftFirst < leftCount; ++leftFirst, ++rightFirst)
		{
			runBandSlot (leftSlots[leftFirst], count, left);
			runBandSlot (rightSlots[rightFirst], count, right);
		}
	}

	SectionChain chain;
	chain.stages = leftCount - leftFirst;
	for (int32 stage = 0; stage < chain.stages; ++stage)
	{
		const int32 pair[2] = {leftSlots[leftFirst + stage], rightSlots[rightFirst + stage]};
		for (int c = 0; c < 2; ++c)
		{
			chain.b0[stage][c] = slotB0[pair[c]];
			chain.b1[stage][c] = slotB1[pair[c]];
			chain.b2[stage][c] = slotB2[pair[c]];
			chain.a1[stage][c] = slotA1[pair[c]];
			chain.a2[stage][c] = slotA2[pair[c]];
			chain.w1[stage][c] = slotW1[pair[c]];
			chain.w2[stage][c] = slotW2[pair[c]];
		}
	}

	chainKernel<Sample> (kernels, chain.stages) (chain, left, right, outLeft, outRight, count, ramp);

	for (int32 stage = 0; stage < chain.stages; ++stage)
	{
		const int32 pair[2] = {leftSlots[leftFirst + stage], rightSlots[rightFirst + stage]};
		for (int c = 0; c < 2; ++c)
		{
			slotW1[pair[c]] = chain.w1[stage][c];
			slotW2[pair[c]] = chain.w2[stage][c];
		}
	}
}

template void EqEngine::runActiveSlots<float> (double*, double*, float*, float*, int32,
                                               OutputRamp&);
template void EqEngine::runActiveSlots<double> (double*, double*, double*, double*, int32,
                                                OutputRamp&);

} // namespace kv
