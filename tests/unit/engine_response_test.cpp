#include "engine/eqengine.h"
#include "engine/magnituderesponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

constexpr double kRate = 48000.0;

TEST (EngineMagnitudeResponse, SectionsWithKnownResponses)
{
	// Two-point average: |H| = |cos(w / 2)|.
	const BiquadCoefficients average {0.5, 0.5, 0.0, 0.0, 0.0};
	EXPECT_NEAR (magnitudeResponse (average, 0.0, kRate), 1.0, 1e-15);
	EXPECT_NEAR (magnitudeResponse (average, kRate / 4, kRate), std::sqrt (0.5), 1e-15);
	EXPECT_NEAR (magnitudeResponse (average, kRate / 2, kRate), 0.0, 1e-15);

	// One pole at z = 0.5 (a1 = -0.5): 2 at 0 Hz, 2/3 at the Nyquist frequency.
	const BiquadCoefficients pole {1.0, 0.0, 0.0, -0.5, 0.0};
	EXPECT_NEAR (magnitudeResponse (pole, 0.0, kRate), 2.0, 1e-15);
	EXPECT_NEAR (magnitudeResponse (pole, kRate / 2, kRate), 2.0 / 3.0, 1e-15);

	// Second-order terms: a zero pair at +-j removes the quarter sample rate.
	const BiquadCoefficients notch {1.0, 0.0, 1.0, 0.0, 0.25};
	EXPECT_NEAR (magnitudeResponse (notch, kRate / 4, kRate), 0.0, 1e-15);
	EXPECT_NEAR (magnitudeResponse (notch, 0.0, kRate), 2.0 / 1.25, 1e-15);
}

TEST (EngineMagnitudeResponse, ChannelMultipliesItsActiveSlotsOnly)
{
	const BiquadCoefficients doubling {2.0, 0.0, 0.0, 0.0, 0.0};
	const BiquadCoefficients tripling {3.0, 0.0, 0.0, 0.0, 0.0};
	EqEngine engine;
	EXPECT_EQ (channelMagnitudeResponse (engine, 0, 1000.0, kRate), 1.0);

	for (int32 slot = 0; slot < kNumSlots; ++slot)
	{
		engine.setCoefficients (slot, slot < kNumBands ? doubling : tripling);
		engine.slotGain[slot] = 1.0;
		engine.slotEnabled[slot] = 1;
	}
	engine.slotGain[1] = 0.0;     // 0 dB: not run
	engine.slotEnabled[4] = 0;    // switched off: not run
	engine.slotGain[9] = NAN;     // not run either

	EXPECT_DOUBLE_EQ (channelMagnitudeResponse (engine, 0, 1000.0, kRate), 16.0);
	EXPECT_DOUBLE_EQ (channelMagnitudeResponse (engine, 1, 1000.0, kRate), 243.0);
}

} // namespace
} // namespace kv
