// Every band the coefficient update can design, at every supported sample rate and for values
// across their ranges and beyond, must be a finite section with both poles inside the unit circle.
#include "engine/eqengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity ();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN ();

// Both roots of z^2 + a1 z + a2 lie inside the unit circle exactly when |a2| < 1 and
// |a1| < 1 + a2.
bool isFiniteAndStable (const BiquadCoefficients& c)
{
	for (const double value : {c.b0, c.b1, c.b2, c.a1, c.a2})
		if (!std::isfinite (value))
			return false;
	return std::fabs (c.a2) < 1.0 && std::fabs (c.a1) < 1.0 + c.a2;
}

std::vector<double> acrossAndBeyond (int steps, std::initializer_list<double> extra)
{
	std::vector<double> values {-kInf, -1.0, 1.5, kInf, kNaN};
	for (int i = 0; i <= steps; ++i)
		values.push_back (static_cast<double> (i) / steps);
	values.insert (values.end (), extra);
	return values;
}

TEST (EngineStability, EveryDesignAtEverySampleRateIsStable)
{
	// Gains next to 0 dB that the peaking design cannot resolve, and a Q that puts a band's
	// edge gain exactly at its Nyquist gain.
	const std::vector<double> gains = acrossAndBeyond (
	    32, {std::nextafter (0.5, 0.0), std::nextafter (0.5, 1.0), 0.5 + 1e-13, 0.5 - 3e-12});
	const std::vector<double> frequencies = acrossAndBeyond (24, {0.975, 0.999});
	const std::vector<double> qs = acrossAndBeyond (10, {0.010482518447930921});
	const double ranges[] = {0.0, 0.37, 1.0, kNaN};

	for (const double rate : {8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0,
	                          192000.0, 384000.0})
	{
		int failures = 0;
		EqEngine engine;
		PlugParams params;
		for (const double gain : gains)
			for (const double frequency : frequencies)
				for (const double q : qs)
					for (const double range : ranges)
					{
						for (auto& band : params.bands)
						{
							band.gain = gain;
							band.frequency = frequency;
							band.q = q;
						}
						params.range = range;
						params.level = gain;
						engine.updateCoefficients (params, rate);
						ASSERT_TRUE (std::isfinite (engine.levelTarget));
						for (int32 slot = 0; slot < kNumSlots; ++slot)
						{
							if (!isNonZeroGain (engine.slotGain[slot])
							    || isFiniteAndStable (engine.coefficients (slot)))
								continue;
							if (++failures <= 5)
								ADD_FAILURE () << "slot " << slot << " at " << rate << " Hz: gain "
								               << gain << ", frequency " << frequency << ", q "
								               << q << ", range " << range;
						}
					}
		EXPECT_EQ (failures, 0) << rate << " Hz";
	}
}

} // namespace
} // namespace kv
