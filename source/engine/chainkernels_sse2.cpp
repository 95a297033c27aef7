// The chain kernels for SSE2, the baseline of every x86-64 CPU: one vector holds one stage of
// both channels.
#include "engine/chainpipeline.h"

namespace kv {
namespace {

struct Sse2Lanes
{
	using Vector = __m128d;
	static constexpr int kStagesPerVector = 1;
	static constexpr int kSkew = 1;

	static constexpr int lane (int /*stage*/, int channel) { return channel; }
	static Vector load (const double* p) { return _mm_loadu_pd (p); }
	static void store (double* p, Vector v) { _mm_storeu_pd (p, v); }
	static Vector broadcast (double value) { return _mm_set1_pd (value); }

	/** A frame of the block as the input of the first stage. */
	static Vector entry (double left, double right) { return _mm_set_pd (right, left); }
	/** A stage's input is the previous stage's result of the previous step. */
	static Vector feed (Vector previousStage, Vector /*ownStage*/) { return previousStage; }
	/** Left and right result of the stage held in a vector. */
	template <int Stage>
	static __m128d pair (Vector v) { return v; }

	static Vector lessEqual (Vector a, Vector b) { return _mm_cmple_pd (a, b); }
	static Vector greater (Vector a, Vector b) { return _mm_cmpgt_pd (a, b); }
	static Vector both (Vector a, Vector b) { return _mm_and_pd (a, b); }
	static Vector select (Vector mask, Vector a, Vector b)
	{
		return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
	}
};

} // namespace

const ChainKernels kSse2ChainKernels = makeChainKernels<Sse2Lanes> ();

} // namespace kv
