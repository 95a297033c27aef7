#include "engine/simdpath.h"

namespace kv {

bool isSimdPathAvailable (SimdPath path)
{
	switch (path)
	{
		case SimdPath::sse2:
			return true;
		case SimdPath::avx2:
			// Also checks that the operating system saves the wide registers. The explicit
			// initialisation makes the answer valid before static constructors have run.
			__builtin_cpu_init ();
			return __builtin_cpu_supports ("avx2");
	}
	return false;
}

SimdPath fastestSimdPath ()
{
	return isSimdPathAvailable (SimdPath::avx2) ? SimdPath::avx2 : SimdPath::sse2;
}

} // namespace kv
