// The sample kernel that every instruction set shares: the chain of sections and the level ramp
// in one pass over the block.
//
// Stage j of the chain takes sample t - skew * j in step t. The stages of one step depend on each
// other only through earlier steps, so the CPU overlaps their recursions instead of waiting for one
// section after the other. Every stage still sees its samples in order and every sample passes the
// stages in order, each with the arithmetic of runBandSlot, so the output is bit-identical to
// running each slot over the whole block and then the ramp. In the first and the last steps of a
// block the pipeline fills and drains: only the stages that have a sample run, chosen at compile
// time. The block must therefore hold at least skew * (stages - 1) samples.
//
// A Lanes type describes one instruction set: its vector, how many stages share a vector (one
// stage holds both channels), the skew, and the few shuffles. Where two stages share a vector, a
// skew of two keeps a vector's result from feeding that same vector in the very next step (the CPU
// tracks whole registers, not lanes), so no chain of dependent steps forms. Only the
// per-instruction-set translation units include this file, and everything here depends on their
// own Lanes type, so no instantiation is shared between units compiled for different instruction
// sets.
#pragma once

#include "engine/sectionchain.h"

#include <emmintrin.h>
#include <utility>

namespace kv {

template <class Lanes, typename Sample, int Stages>
class ChainPipeline
{
public:
	static void run (SectionChain& chain, const double* left, const double* right,
	                 Sample* outLeft, Sample* outRight, int32_t count, OutputRamp& ramp)
	{
		// A local, so that the level's own recursion stays in a register.
		Ramp level {ramp.targetShare, ramp.pole, ramp.level};
		if constexpr (Stages == 0)
			level.apply (left, right, outLeft, outRight, count);
		else
		{
			ChainPipeline pipeline (chain);
			const Io io {left, right, outLeft, outRight};
			pipeline.fill (io, level, std::make_integer_sequence<int, kDepth> ());
			// Two steps a pass: the state words swap roles, and no register has to move. The
			// fill ends on the first generation (kDepth is a multiple of the skew).
			int32_t t = kDepth;
			for (; t + 1 < count; t += 2)
			{
				pipeline.template step<0, kLastStage, 0> (t, io, level);
				pipeline.template step<0, kLastStage, 1 % kSkew> (t + 1, io, level);
			}
			if (t < count)
				pipeline.template step<0, kLastStage, 0> (t++, io, level);
			if (t % kSkew == 0)
				pipeline.template drain<0> (count, io, level, std::make_integer_sequence<int, kDepth> ());
			else
				pipeline.template drain<1 % kSkew> (count, io, level,
				                                    std::make_integer_sequence<int, kDepth> ());
			pipeline.storeState (chain);
		}
		ramp.level = level.level;
	}

private:
	using Vector = typename Lanes::Vector;
	static constexpr int kPerVector = Lanes::kStagesPerVector;
	static constexpr int kGroups = Stages > 0 ? (Stages + kPerVector - 1) / kPerVector : 1;
	static constexpr int kLastStage = Stages - 1;
	static constexpr int kSkew = Lanes::kSkew;
	static constexpr int kDepth = kSkew * kLastStage;  // the steps to fill or drain the pipeline
	static constexpr int kLanes = 2 * kPerVector;
	// The stage number of a lane without a stage (an odd chain on wide vectors). It runs along in
	// the full steps; its result is never read and its state never stored.
	static constexpr double kNoStage = 1e300;

	struct Io
	{
		const double* left;
		const double* right;
		Sample* outLeft;
		Sample* outRight;
	};

	struct Ramp
	{
		const double targetShare;
		const double pole;
		double level;

		/** Sample s of both channels through the level ramp into the outputs. */
		void emit (int32_t s, double l, double r, const Io& io)
		{
			level = targetShare + level * pole;
			io.outLeft[s] = static_cast<Sample> (level * l);
			io.outRight[s] = static_cast<Sample> (level * r);
		}

		/** The ramp alone over a block. Once the level has reached the value that the next step
		    reproduces exactly, every later step gives that same value, so the block takes a
		    constant level without the sample-by-sample recursion. */
		void apply (const double* left, const double* right, Sample* outLeft, Sample* outRight,
		            int32_t count)
		{
			const Io io {left, right, outLeft, outRight};
			if (targetShare + level * pole == level && level != 0.0)
			{
				for (int32_t i = 0; i < count; ++i)
				{
					outLeft[i] = static_cast<Sample> (level * left[i]);
					outRight[i] = static_cast<Sample> (level * right[i]);
				}
			}
			else
			{
				for (int32_t i = 0; i < count; ++i)
					emit (i, left[i], right[i], io);
			}
		}
	};

	explicit ChainPipeline (const SectionChain& chain)
	{
		for (int g = 0; g < kGroups; ++g)
		{
			b0[g] = gather (chain.b0, g);
			b1[g] = gather (chain.b1, g);
			b2[g] = gather (chain.b2, g);
			a1[g] = gather (chain.a1, g);
			a2[g] = gather (chain.a2, g);
			w1[g] = gather (chain.w1, g);
			w2[g] = gather (chain.w2, g);
			double lanes[kLanes];
			for (int s = 0; s < kPerVector; ++s)
				for (int c = 0; c < 2; ++c)
				{
					const int stage = g * kPerVector + s;
					lanes[Lanes::lane (s, c)] = stage < Stages ? stage : kNoStage;
				}
			stageIndex[g] = Lanes::load (lanes);
			for (int generation = 0; generation < kSkew; ++generation)
				results[generation][g] = Lanes::broadcast (0.0);
		}
	}

	/** The vector of group g from per-stage, per-channel values; 0 where there is no stage. */
	static Vector gather (const double (&values)[kMaxChainStages][2], int g)
	{
		double lanes[kLanes];
		for (int s = 0; s < kPerVector; ++s)
			for (int c = 0; c < 2; ++c)
			{
				const int stage = g * kPerVector + s;
				lanes[Lanes::lane (s, c)] = stage < Stages ? values[stage][c] : 0.0;
			}
		return Lanes::load (lanes);
	}

	void storeState (SectionChain& chain) const
	{
		for (int g = 0; g < kGroups; ++g)
		{
			double first[kLanes];
			double second[kLanes];
			Lanes::store (first, w1[g]);
			Lanes::store (second, w2[g]);
			for (int s = 0; s < kPerVector; ++s)
				for (int c = 0; c < 2; ++c)
				{
					const int stage = g * kPerVector + s;
					if (stage < Stages)
					{
						chain.w1[stage][c] = first[Lanes::lane (s, c)];
						chain.w2[stage][c] = second[Lanes::lane (s, c)];
					}
				}
		}
	}

	/** The steps before the last stage has a sample: stage j runs from step skew * j on. */
	template <int... T>
	void fill (const Io& io, Ramp& level, std::integer_sequence<int, T...>)
	{
		(step<0, T / kSkew, T % kSkew> (T, io, level), ...);
	}

	/** The steps after the last sample has entered, the first of them of the given generation:
	    in the d-th (from 0), the stages from d / skew + 1 on. */
	template <int Generation, int... D>
	void drain (int32_t count, const Io& io, Ramp& level, std::integer_sequence<int, D...>)
	{
		(step<D / kSkew + 1, kLastStage, (Generation + D) % kSkew> (count + D, io, level), ...);
	}

	/** Step t, in which stages First to Last have a sample: stage j filters sample
	    t - skew * j, its input the previous stage's result of skew steps ago, which the
	    generation t mod skew holds. The last stage's result is ramped and written. */
	template <int First, int Last, int Generation>
	void step (int32_t t, const Io& io, Ramp& level)
	{
		Vector (&y) [kGroups] = results[Generation];
		Vector x[kGroups];
		const Vector entry = First == 0 ? Lanes::entry (io.left[t], io.right[t]) : Lanes::broadcast (0.0);
		x[0] = Lanes::feed (entry, y[0]);
		for (int g = 1; g < kGroups; ++g)
			x[g] = Lanes::feed (y[g - 1], y[g]);

		const Vector offset = Lanes::broadcast (kDenormalOffset);
		for (int g = 0; g < kGroups; ++g)
		{
			const int low = g * kPerVector;
			const int high = low + kPerVector - 1 < kLastStage ? low + kPerVector - 1 : kLastStage;
			if (high < First || low > Last)
				continue;
			// The reference order: the a2 then the a1 product, summed and subtracted; then the
			// b0, b1 and b2 terms from left to right.
			const Vector w = (x[g] + offset) - (a2[g] * w2[g] + a1[g] * w1[g]);
			y[g] = (b0[g] * w + b1[g] * w1[g]) + b2[g] * w2[g];
			if (low >= First && high <= Last)
			{
				w2[g] = w1[g];
				w1[g] = w;
			}
			else
			{
				// A pair of stages of which one has no sample yet (or no more) keeps that one.
				const Vector running =
				    Lanes::both (Lanes::greater (stageIndex[g], Lanes::broadcast (First - 0.5)),
				                 Lanes::lessEqual (stageIndex[g], Lanes::broadcast (Last)));
				w2[g] = Lanes::select (running, w1[g], w2[g]);
				w1[g] = Lanes::select (running, w, w1[g]);
			}
		}

		if constexpr (Last == kLastStage)
		{
			const __m128d last = Lanes::template pair<kLastStage % kPerVector> (y[kGroups - 1]);
			level.emit (t - kDepth, _mm_cvtsd_f64 (last),
			            _mm_cvtsd_f64 (_mm_unpackhi_pd (last, last)), io);
		}
	}

	Vector b0[kGroups], b1[kGroups], b2[kGroups], a1[kGroups], a2[kGroups];
	Vector w1[kGroups], w2[kGroups];
	Vector results[kSkew][kGroups];  // each stage's results of the last skew steps
	Vector stageIndex[kGroups];
};

/** The kernel table of one instruction set. */
template <class Lanes>
constexpr ChainKernels makeChainKernels ()
{
	static_assert (kMaxChainStages == 6, "one kernel for every chain length");
	return {Lanes::kSkew,
	        {&ChainPipeline<Lanes, float, 0>::run, &ChainPipeline<Lanes, float, 1>::run,
	         &ChainPipeline<Lanes, float, 2>::run, &ChainPipeline<Lanes, float, 3>::run,
	         &ChainPipeline<Lanes, float, 4>::run, &ChainPipeline<Lanes, float, 5>::run,
	         &ChainPipeline<Lanes, float, 6>::run},
	        {&ChainPipeline<Lanes, double, 0>::run, &ChainPipeline<Lanes, double, 1>::run,
	         &ChainPipeline<Lanes, double, 2>::run, &ChainPipeline<Lanes, double, 3>::run,
	         &ChainPipeline<Lanes, double, 4>::run, &ChainPipeline<Lanes, double, 5>::run,
	         &ChainPipeline<Lanes, double, 6>::run}};
}

} // namespace kv
