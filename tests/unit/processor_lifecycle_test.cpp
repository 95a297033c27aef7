// Set-up and activation of the processor.
#include "processortestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Steinberg;
using kvtest::activeProcessor;

TEST (ProcessorLifecycle, SmoothingPoleFollowsTheSampleRate)
{
	const std::pair<double, double> cases[] = {
	    {44100.0, 0.9990027651}, {48000.0, 0.9990837533}, {96000.0, 0.9995417717}};
	for (const auto& [rate, pole] : cases)
	{
		auto processor = activeProcessor (rate);
		// The rate is streamed with each failure so the failing case can be told apart.
		EXPECT_NEAR (processor->smoothingPole, pole, 1e-10) << rate;
		// Exact equality: the complement is computed as 1 minus the pole, not separately.
		EXPECT_EQ (processor->smoothingComplement, 1.0 - processor->smoothingPole);
	}
}

TEST (ProcessorLifecycle, ActivationWithoutSetupUsesTheDefaultRate)
{
	auto processor = owned (new kv::PlugProcessor);
	ASSERT_EQ (processor->initialize (nullptr), kResultOk);
	// With no setupProcessing call, the rate stays at the 44100 Hz default and the block size at
	// 0.
	EXPECT_EQ (processor->sampleRate, 44100.0);
	EXPECT_EQ (processor->maxBlockSize, 0);
	// The work buffers are absent until activation, present while active and released on
	// deactivation.
	EXPECT_FALSE (processor->workLeft);
	ASSERT_EQ (processor->setActive (true), kResultOk);
	EXPECT_TRUE (processor->workLeft && processor->workRight);
	EXPECT_NEAR (processor->smoothingPole, 0.9990027651, 1e-10);
	// At the default level the smoothed gain starts at exactly 1.
	EXPECT_EQ (processor->smoothedLevel, 1.0);
	processor->setActive (false);
	EXPECT_FALSE (processor->workLeft || processor->workRight);
}

TEST (ProcessorLifecycle, RefusedSampleSizeStillTakesRateAndBlockSize)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	// 333 is no valid sample size, so the setup is refused; the test shows the rate and block size
	// are still taken.
	Vst::ProcessSetup setup {Vst::kRealtime, 2, 333, 96000.0};
	EXPECT_EQ (processor->setupProcessing (setup), kResultFalse);
	EXPECT_EQ (processor->sampleRate, 96000.0);
	EXPECT_EQ (processor->maxBlockSize, 333);
	processor->setActive (true);
	EXPECT_NEAR (processor->smoothingPole, 0.9995417717, 1e-10);
}

TEST (ProcessorLifecycle, RateThatIsNotPositiveAndFiniteIsRefusedAndChangesNothing)
{
	const double rates[] = {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN (),
	                        std::numeric_limits<double>::infinity ()};
	for (double rate : rates)
	{
		auto processor = owned (new kv::PlugProcessor);
		processor->initialize (nullptr);
		// A valid sample size, so only the rate causes the refusal; nothing is stored and the
		// defaults remain.
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample64, 64, rate};
		EXPECT_EQ (processor->setupProcessing (setup), kResultFalse) << rate;
		EXPECT_EQ (processor->sampleRate, 44100.0);
		EXPECT_EQ (processor->maxBlockSize, 0);
	}
}

TEST (ProcessorLifecycle, ActivationStartsAtTheLevelTargetWithoutRamp)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	processor->params.level = 0.5;  // -12 dB
	processor->setActive (true);
	// Level 0.5 maps to 0.5 × 48 − 36 = −12 dB; 10^(−12 × 0.05) ≈ 0.251 as a linear gain.
	const double target = std::pow (10.0, (0.5 * 48.0 - 36.0) * 0.05);
	EXPECT_EQ (processor->engine.levelTarget, target);
	// The smoothed gain starts at the target itself, so the first block has no ramp from 1.
	EXPECT_NEAR (processor->smoothedLevel, target, 1e-15);
}

TEST (ProcessorLifecycle, ReactivationClearsFilterStateButKeepsCoefficients)
{
	auto processor = activeProcessor ();
	// Writes filter state (W1, W2) and one coefficient (B0) by hand, then activates again to see
	// which of them are reset.
	processor->engine.slotW1[3] = 0.25;
	processor->engine.slotW2[9] = -0.5;
	processor->engine.slotB0[3] = 0.75;
	processor->setActive (true);
	EXPECT_EQ (processor->engine.slotW1[3], 0.0);
	EXPECT_EQ (processor->engine.slotW2[9], 0.0);
	EXPECT_EQ (processor->engine.slotB0[3], 0.75);
}

} // namespace
