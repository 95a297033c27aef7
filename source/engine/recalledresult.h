// A costly pure function's last result, kept with the argument it was computed for.
#pragma once

#include <cmath>
#include <limits>

namespace kv {

/** True when a and b are the same number: equal and of the same sign (NaN is never the same). */
inline bool sameNumber (double a, double b)
{
	return a == b && std::signbit (a) == std::signbit (b);
}

/** Asked again for the very same argument, returns the kept result, which is bit-identical to
    computing it afresh; any other argument is computed and kept. NaN equals nothing, and 0 and
    -0 count as different, so a kept result is reused only for an identical argument. */
struct RecalledResult
{
	double argument = std::numeric_limits<double>::quiet_NaN ();
	double result = 0.0;

	template <typename Function>
	double operator() (double x, Function function)
	{
		if (!sameNumber (x, argument))
		{
			argument = x;
			result = function (x);
		}
		return result;
	}
};

//--- the costly functions whose results the engine keeps

inline double exponential (double x) { return std::exp (x); }
inline double tenToThe (double x) { return std::pow (10.0, x); }
inline double tangent (double x) { return std::tan (x); }
inline double sine (double x) { return std::sin (x); }
inline double cosine (double x) { return std::cos (x); }

} // namespace kv
