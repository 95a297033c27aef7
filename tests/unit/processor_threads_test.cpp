// State loads and saves on the main thread while the audio thread processes.
#include "params/statestream.h"
#include "processortestkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace Steinberg;
using kvhost::ParameterChanges;
using kvhost::ProcessBuffers;
using kvtest::activeProcessor;
using kvtest::stateBytes;
using kvtest::streamOf;

// A record whose every value derives from one number, so that a mix of two records shows.
kv::PlugParams uniformRecord (int k)
{
	kv::PlugParams record;
	// v = 0.001 × k, so k = 123 gives 0.123 for level, range, every band value and every reserved
	// value; an odd k also sets bypass and every enabled flag.
	const double v = 0.001 * k;
	record.bypass = k % 2 == 1;
	record.level = v;
	record.range = v;
	for (auto& band : record.bands)
		band = {v, v, v, k % 2 == 1};
	for (double& reserved : record.reservedValues)
		reserved = v;
	return record;
}

std::vector<uint8> bytesOf (const kv::PlugParams& record)
{
	auto stream = owned (new MemoryStream);
	kv::writePlugParams (stream, record);
	const auto* data = reinterpret_cast<const uint8*> (stream->getData ());
	return std::vector<uint8> (data, data + stream->getSize ());
}

bool isUniform (const kv::PlugParams& r)
{
	// Every double equals v and every enabled flag equals bypass, so any field taken from another
	// record breaks an equality here.
	bool same = r.range == r.level;
	for (const auto& band : r.bands)
		same = same && band.gain == r.level && band.frequency == r.level && band.q == r.level &&
		       band.enabled == r.bypass;
	for (double reserved : r.reservedValues)
		same = same && reserved == r.level;
	return same;
}

TEST (ProcessorThreads, LoadWhileActiveTakesEffectBeforeTheNextBlocksChanges)
{
	auto loaded = uniformRecord (600);
	// Bypass is off and all bands are enabled, so the filters actually shape the output being
	// compared.
	loaded.bypass = false;
	for (auto& band : loaded.bands)
		band.enabled = true;

	// Both processors have the same setup. One receives the record through setState while active;
	// the other has params assigned and coefficients rebuilt directly, and serves as the
	// reference.
	auto handedOver = activeProcessor (48000.0, 128, Vst::kSample64);
	auto direct = activeProcessor (48000.0, 128, Vst::kSample64);
	ASSERT_EQ (handedOver->setState (streamOf (bytesOf (loaded))), kResultOk);
	direct->params = loaded;
	direct->updateCoefficients (false);

	ProcessBuffers a (Vst::kSample64, 128), b (Vst::kSample64, 128);
	for (int32 i = 0; i < 128; ++i)
		for (int32 c = 0; c < 2; ++c)
		{
			a.setInput (c, i, std::sin (0.1 * i + c));
			b.setInput (c, i, std::sin (0.1 * i + c));
		}
	ParameterChanges changesA, changesB;
	changesA.add (kv::ParamIds::gain (3), 0.9);
	changesB.add (kv::ParamIds::gain (3), 0.9);
	// The band 3 gain change comes in the first block to see the load. Equal outputs show the load
	// is applied first and the change on top of it.
	handedOver->process (a.data (128, &changesA));
	direct->process (b.data (128, &changesB));
	for (int32 i = 0; i < 128; ++i)
		ASSERT_EQ (a.output (0, i), b.output (0, i)) << i;
	EXPECT_EQ (handedOver->params.bands[3].gain, 0.9);
	// Bands without a change keep the loaded values.
	EXPECT_EQ (handedOver->params.bands[2].gain, loaded.bands[2].gain);
}

TEST (ProcessorThreads, SavingRightAfterLoadingReturnsTheLoadedRecord)
{
	for (bool active : {false, true})
	{
		auto processor = activeProcessor ();
		if (!active)
			processor->setActive (false);
		const auto bytes = bytesOf (uniformRecord (123));
		ASSERT_EQ (processor->setState (streamOf (bytes)), kResultOk);
		// Even while active, and before any process call has taken the load, the save returns the
		// loaded bytes.
		EXPECT_EQ (stateBytes (*processor), bytes) << active;
	}
}

TEST (ProcessorThreads, LoadNotYetTakenIsAppliedAtDeactivation)
{
	auto processor = activeProcessor ();
	const auto record = uniformRecord (42);
	ASSERT_EQ (processor->setState (streamOf (bytesOf (record))), kResultOk);
	// No block has run, so the load is still pending; deactivating applies it.
	processor->setActive (false);
	EXPECT_EQ (processor->params.level, record.level);
	// 0.042 × 32 − 16 = −14.656 dB for band 2.
	EXPECT_EQ (processor->engine.slotGain[2], record.bands[2].gain * 32.0 - 16.0);
}

TEST (ProcessorThreads, StressLoadsAndSavesWhileProcessing)
{
	auto processor = activeProcessor (48000.0, 64, Vst::kSample32);
	std::atomic<bool> stop {false};
	std::thread audio ([&] {
		ProcessBuffers buffers (Vst::kSample32, 64);
		for (int32 i = 0; i < 64; ++i)
			buffers.setInput (0, i, 0.5);
		// The audio thread processes blocks without pause while the main thread loads and saves.
		while (!stop.load ())
			processor->process (buffers.data (64));
	});

	int mixed = 0, notReadBack = 0;
	for (int k = 1; k <= 3000; ++k)
	{
		const auto bytes = bytesOf (uniformRecord (k));
		if (processor->setState (streamOf (bytes)) != kResultOk)
			++notReadBack;
		// A save made straight after a load must return exactly that load.
		if (stateBytes (*processor) != bytes)
			++notReadBack;
		kv::PlugParams saved;
		auto stream = streamOf (stateBytes (*processor));
		ASSERT_EQ (kv::readPlugParams (stream, saved), kResultOk);
		// A save mixing fields from two records would fail the uniformity check.
		if (!isUniform (saved))
			++mixed;
	}
	stop = true;
	audio.join ();
	EXPECT_EQ (mixed, 0);
	EXPECT_EQ (notReadBack, 0);
	// Deactivating applies any load the audio thread had not yet taken, so params then hold the
	// last record, with level 3.0.
	processor->setActive (false);
	EXPECT_TRUE (isUniform (processor->params));
	EXPECT_EQ (processor->params.level, uniformRecord (3000).level);
}

} // namespace
