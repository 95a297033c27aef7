// The instruction sets the sample kernels are built for, and which of them this CPU runs.
#pragma once

#include <cstdint>

namespace kv {

// Eight bytes wide: the engine that holds it has no padding (tests compare engines byte for byte).
enum class SimdPath : int64_t
{
	sse2,  // the x86-64 baseline, always available
	avx2,
};

bool isSimdPathAvailable (SimdPath path);

/** The fastest path this CPU (and its operating system) can run. */
SimdPath fastestSimdPath ();

} // namespace kv
