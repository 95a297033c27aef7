// What the sample kernels work on: the active band slots of one block, paired across the two
// channels, and the output level ramp that follows them.
//
// Plain data and declarations only. The kernels are compiled once per instruction set, and a
// translation unit built for a newer instruction set must not emit code (an inline function, a
// template) that the linker could hand to the rest of the plug-in.
#pragma once

#include <cstdint>

namespace kv {

/** At most one stage per band. */
constexpr int kMaxChainStages = 6;

/** Added to every sample entering a section, so that the recursion never decays into subnormal
    numbers when the input falls silent. */
constexpr double kDenormalOffset = 1e-18;

/** Stage i runs one band slot on each channel: index 0 is the left channel, 1 the right. The
    stages run in order on every sample; coefficients are read, the state words advanced. */
struct SectionChain
{
	int32_t stages = 0;
	double b0[kMaxChainStages][2];
	double b1[kMaxChainStages][2];
	double b2[kMaxChainStages][2];
	double a1[kMaxChainStages][2];
	double a2[kMaxChainStages][2];
	double w1[kMaxChainStages][2];
	double w2[kMaxChainStages][2];
};

/** The output level smoother: per sample, level = targetShare + level * pole, and the output is
    level times the filtered sample. */
struct OutputRamp
{
	double targetShare;  // the level target times the smoothing complement
	double pole;
	double level;        // the level of the previous sample, advanced by the kernel
};

/** Runs the chain over count samples of the two work buffers and writes the ramped result to
    the outputs (widened samples in, double or float samples out). */
template <typename Sample>
using ChainKernel = void (*) (SectionChain& chain, const double* left, const double* right,
                              Sample* outLeft, Sample* outRight, int32_t count, OutputRamp& ramp);

/** One instruction set's kernels, indexed by the number of stages (0 to kMaxChainStages). A
    kernel needs a block of at least skew * (stages - 1) samples. */
struct ChainKernels
{
	int32_t skew;
	ChainKernel<float> toFloat[kMaxChainStages + 1];
	ChainKernel<double> toDouble[kMaxChainStages + 1];
};

extern const ChainKernels kSse2ChainKernels;
extern const ChainKernels kAvx2ChainKernels;

} // namespace kv
