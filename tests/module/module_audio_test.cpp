// Audio and state through the loaded module, as a host drives them.
#include "moduletestenv.h"

#include "parameterchanges.h"
#include "processbuffers.h"

#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::vector<char> saveState (IComponent* component)
{
	auto stream = owned (new MemoryStream);
	EXPECT_EQ (component->getState (stream), kResultOk);
	const char* data = stream->getData ();
	return std::vector<char> (data, data + stream->getSize ());
}

// RMS of the right channel's second half, after the band has settled.
double settledRms (const kvhost::ProcessBuffers& buffers, int32 n)
{
	double sum = 0.0;
	// Summing starts at n / 2 so the band's start-up transient is left out. For n = 4800 it
	// squares samples 2400 to 4799 and divides by 2400. n must be at least 2, or the divisor n / 2
	// is zero.
	for (int32 i = n / 2; i < n; ++i)
		sum += buffers.output (1, i) * buffers.output (1, i);
	return std::sqrt (sum / (n / 2));
}

TEST (ModuleAudio, ABoostedBandRaisesASineAtItsFrequency)
{
	// The same check runs once with 32-bit and once with 64-bit samples, each in a fresh instance,
	// so both processing paths are covered.
	for (int32 sampleSize : {kSample32, kSample64})
	{
		kvtest::LoadedPlugin plugin;
		ASSERT_TRUE (plugin.instance);
		// The block size equals the buffer length, so one process call covers all 4800 samples
		// (0.1 s at 48 kHz, 80 cycles of the 800 Hz sine).
		ASSERT_EQ (plugin.instance->activate (48000.0, 4800, sampleSize), kResultOk);
		const int32 n = 4800;
		kvhost::ProcessBuffers buffers (sampleSize, n);
		for (int32 i = 0; i < n; ++i)
			for (int32 c = 0; c < 2; ++c)
				buffers.setInput (c, i, 0.5 * std::sin (2.0 * 3.141592653589793 * 800.0 * i / 48000.0));

		kvhost::ParameterChanges changes;
		changes.add (11, 0.6875);  // Gain_MF2: +6 dB
		changes.add (12, 0.5);     // Freq_MF2: 800 Hz
		changes.add (14, 1.0);     // ChanStatus_MF2
		// The changes travel with the very block they affect, so the boosted band is active from
		// the start of the audio being measured.
		ASSERT_EQ (plugin.instance->processor ()->process (buffers.data (n, &changes)), kResultOk);
		// The reference is the input sine's RMS, 0.5 / √2 ≈ 0.3536. A +6 dB boost roughly doubles
		// it, so the ratio in dB must fall between 5.9 and 6.01.
		const double gainDb = 20.0 * std::log10 (settledRms (buffers, n) / (0.5 / std::sqrt (2.0)));
		EXPECT_GT (gainDb, 5.9) << sampleSize;
		EXPECT_LT (gainDb, 6.01) << sampleSize;
	}
}

TEST (ModuleAudio, StateRoundTripsAndReachesTheController)
{
	kvtest::LoadedPlugin source;
	ASSERT_TRUE (source.instance);
	ASSERT_EQ (source.instance->activate (44100.0, 256, kSample32), kResultOk);
	kvhost::ProcessBuffers buffers (kSample32, 256);
	kvhost::ParameterChanges changes;
	changes.add (1, 0.25);   // Level
	changes.add (17, 0.8);   // Q_MF3
	changes.add (26, 0.0);   // ChanStatus_HF off
	source.instance->processor ()->process (buffers.data (256, &changes));
	const auto saved = saveState (source.instance->component ());
	// The saved state has a fixed size, so any change to its layout shows up here first.
	ASSERT_EQ (saved.size (), 260u);

	kvtest::LoadedPlugin target;
	ASSERT_TRUE (target.instance);
	// const_cast is needed only because the MemoryStream constructor takes a non-const pointer.
	auto stream = owned (new MemoryStream (const_cast<char*> (saved.data ()), static_cast<TSize> (saved.size ())));
	ASSERT_EQ (target.instance->component ()->setState (stream), kResultOk);
	// Saving again from the loaded instance must give back the same bytes, so loading loses
	// nothing.
	EXPECT_EQ (saveState (target.instance->component ()), saved);

	// The host copies the component's state into the controller, and only then are the
	// controller's values read.
	ASSERT_EQ (target.instance->syncControllerToComponent (), kResultOk);
	IEditController* controller = target.instance->controller ();
	EXPECT_DOUBLE_EQ (controller->getParamNormalized (1), 0.25);
	EXPECT_DOUBLE_EQ (controller->getParamNormalized (17), 0.8);
	EXPECT_EQ (controller->getParamNormalized (26), 0.0);
	EXPECT_EQ (controller->getParamNormalized (6), 1.0);  // LF stays on, as the processor starts
}

} // namespace
