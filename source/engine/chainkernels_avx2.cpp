// The chain kernels for AVX2, built with -mavx2 and run only where the CPU has it: one vector
// holds two neighbouring stages of both channels, lanes (left j, left j+1, right j, right j+1),
// and neighbouring stages are two samples apart.
#include "engine/chainpipeline.h"

#include <immintrin.h>

namespace kv {
namespace {

struct Avx2Lanes
{
	using Vector = __m256d;
	static constexpr int kStagesPerVector = 2;
	static constexpr int kSkew = 2;

	static constexpr int lane (int stage, int channel) { return 2 * channel + stage; }
	static Vector load (const double* p) { return _mm256_loadu_pd (p); }
	static void store (double* p, Vector v) { _mm256_storeu_pd (p, v); }
	static Vector broadcast (double value) { return _mm256_set1_pd (value); }

	/** A frame of the block where feed takes the previous stage's result: the upper stage of
	    each channel's half. */
	static Vector entry (double left, double right) { return _mm256_set_pd (right, 0.0, left, 0.0); }
	/** Inputs of a pair of stages: the lower one takes the upper stage of the previous pair, the
	    upper one the lower stage of its own pair, both from two steps ago. */
	static Vector feed (Vector previousPair, Vector ownPair)
	{
		return _mm256_shuffle_pd (previousPair, ownPair, 0b0101);
	}
	/** Left and right result of the lower (0) or upper (1) stage of a pair. */
	template <int Stage>
	static __m128d pair (Vector v)
	{
		const __m128d low = _mm256_castpd256_pd128 (v);
		const __m128d high = _mm256_extractf128_pd (v, 1);
		return Stage == 0 ? _mm_unpacklo_pd (low, high) : _mm_unpackhi_pd (low, high);
	}

	static Vector lessEqual (Vector a, Vector b) { return _mm256_cmp_pd (a, b, _CMP_LE_OQ); }
	static Vector greater (Vector a, Vector b) { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
	static Vector both (Vector a, Vector b) { return _mm256_and_pd (a, b); }
	static Vector select (Vector mask, Vector a, Vector b) { return _mm256_blendv_pd (b, a, mask); }
};

} // namespace

const ChainKernels kAvx2ChainKernels = makeChainKernels<Avx2Lanes> ();

} // namespace kv
