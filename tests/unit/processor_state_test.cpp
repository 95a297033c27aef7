// The 260-byte state stream and the processor's getState and setState.
#include "params/statestream.h"
#include "processortestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace Steinberg;
using kvtest::stateBytes;
using kvtest::streamOf;

// Bytes a newly initialized processor saves, which each test then edits. The offsets the tests
// rely on are: header at 0, bypass int32 at 8, level and range doubles at 12 and 20, six 28-byte
// bands from 28 with the enabled int32 at band offset 24, and reserved data from 196 with reserved
// flag 0 at 244.
std::vector<uint8> freshState ()
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	return stateBytes (*processor);
}

void putInt32 (std::vector<uint8>& bytes, size_t offset, int32 value)
{
	std::memcpy (&bytes[offset], &value, 4);  // the test machines are little-endian
}

// Uses native byte order, like putInt32; the offset must leave eight bytes inside the vector.
void putDouble (std::vector<uint8>& bytes, size_t offset, double value)
{
	std::memcpy (&bytes[offset], &value, 8);
}

TEST (ProcessorState, FreshProcessorWritesTheDocumentedBytes)
{
	const auto bytes = freshState ();
	ASSERT_EQ (bytes.size (), 260u);
	const std::vector<uint8> head = {0, 0, 0, 0, 0, 0, 0, 0,           // header
	                                 0, 0, 0, 0,                       // bypass
	                                 0, 0, 0, 0, 0, 0, 0xE8, 0x3F,     // level 0.75
	                                 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};    // range 1.0
	EXPECT_EQ (std::vector<uint8> (bytes.begin (), bytes.begin () + 28), head);
	const std::vector<uint8> band = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F,
	                                 0, 0, 0, 0, 0, 0, 0xE0, 0x3F,
	                                 0x7C, 0x61, 0x32, 0x55, 0x30, 0x2A, 0xE0, 0x3F,
	                                 1, 0, 0, 0};
	// All six bands start from the same defaults; b in the message names a failing band.
	for (size_t b = 0; b < 6; ++b)
		EXPECT_EQ (std::vector<uint8> (bytes.begin () + 28 + 28 * b, bytes.begin () + 56 + 28 * b), band) << b;
	// Bytes 196 to 259, the reserved values and flags, default to zero.
	EXPECT_TRUE (std::all_of (bytes.begin () + 196, bytes.end (), [] (uint8 v) { return v == 0; }));
}

TEST (ProcessorState, ShortStreamIsRefusedWithNothingChanged)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	auto bytes = freshState ();
	// The level moves to 0.25, so a partial read of the short stream would show as a changed
	// level.
	putDouble (bytes, 12, 0.25);
	bytes.resize (259);
	// A stream one byte short of 260 is refused as a whole, and the level check that follows
	// proves nothing from it was applied.
	EXPECT_EQ (processor->setState (streamOf (bytes)), kResultFalse);
	EXPECT_EQ (processor->params.level, 0.75);
	// A null stream is refused too, and the state saved afterwards still matches a fresh one.
	EXPECT_EQ (processor->setState (nullptr), kResultFalse);
	EXPECT_EQ (stateBytes (*processor), freshState ());
}

TEST (ProcessorState, LongerStreamIsReadFromItsFirst260Bytes)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	auto bytes = freshState ();
	putDouble (bytes, 12, 0.25);
	// The 40 trailing bytes of 0xAB past offset 260 are ignored and the load succeeds.
	bytes.resize (300, 0xAB);
	EXPECT_EQ (processor->setState (streamOf (bytes)), kResultOk);
	EXPECT_EQ (processor->params.level, 0.25);
}

TEST (ProcessorState, BooleanFieldsFollowTheirOwnRules)
{
	struct Case
	{
		int32 stored;
		bool bypass, enabled, reserved;
	};
	// The same int32 goes into three flags. -1 reads as enabled but neither as bypass nor as the
	// reserved flag, 2 reads true everywhere and 0 false everywhere.
	for (const Case& c : {Case {-1, false, true, false}, Case {2, true, true, true}, Case {0, false, false, false}})
	{
		auto bytes = freshState ();
		putInt32 (bytes, 8, c.stored);         // bypass
		putInt32 (bytes, 28 + 24, c.stored);   // LF enabled
		putInt32 (bytes, 244, c.stored);       // reserved flag 0
		// A header of 1 does not stop the read.
		putInt32 (bytes, 0, 1);                // header: ignored
		kv::PlugParams record;
		ASSERT_EQ (kv::readPlugParams (streamOf (bytes), record), kResultOk);
		EXPECT_EQ (record.bypass, c.bypass) << c.stored;
		EXPECT_EQ (record.bands[0].enabled, c.enabled) << c.stored;
		EXPECT_EQ (record.reservedFlags[0], c.reserved) << c.stored;

		auto processor = owned (new kv::PlugProcessor);
		processor->initialize (nullptr);
		ASSERT_EQ (processor->setState (streamOf (bytes)), kResultOk);
		// Saving rewrites the header as 0 whatever was loaded, and enabled as exactly 1 or 0.
		const auto written = stateBytes (*processor);
		int32 header = -1, enabled = -1;
		std::memcpy (&header, &written[0], 4);
		std::memcpy (&enabled, &written[28 + 24], 4);
		EXPECT_EQ (header, 0);
		EXPECT_EQ (enabled, c.enabled ? 1 : 0);
	}
}

TEST (ProcessorState, EveryFieldRoundTripsExactly)
{
	kv::PlugParams record;
	record.bypass = true;
	record.level = -3.5;
	// Values outside the usual ranges, such as this infinity and a negative level, must come back
	// unchanged.
	record.range = std::numeric_limits<double>::infinity ();
	for (int b = 0; b < 6; ++b)
	{
		record.bands[b] = {0.1 * b, 2.0 + b, 0.3 + b, b % 2 == 0};
	}
	record.bands[0].q = 0.123456789;  // the shelves' q travel although no parameter sets them
	record.bands[5].q = -7.25;
	uint64 payload = 0x7FF800000000ABCDull;  // a NaN with a payload
	std::memcpy (&record.reservedValues[2], &payload, 8);
	record.reservedValues[4] = -0.0;
	record.reservedFlags[3] = true;

	auto stream = owned (new MemoryStream);
	ASSERT_EQ (kv::writePlugParams (stream, record), kResultOk);
	ASSERT_EQ (stream->getSize (), 260);
	// The position is rewound because writing left it at the end.
	stream->seek (0, IBStream::kIBSeekSet, nullptr);
	kv::PlugParams readBack;
	ASSERT_EQ (kv::readPlugParams (stream, readBack), kResultOk);
	// memcmp is used rather than ==, because NaN never equals itself and -0.0 equals 0.0; only a
	// byte comparison shows the payload and the sign survived.
	EXPECT_EQ (std::memcmp (&readBack.reservedValues, &record.reservedValues, sizeof record.reservedValues), 0);
	EXPECT_EQ (readBack.bands[0].q, 0.123456789);
	EXPECT_EQ (readBack.bands[5].q, -7.25);

	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	const auto* data = reinterpret_cast<const uint8*> (stream->getData ());
	const std::vector<uint8> bytes (data, data + 260);
	ASSERT_EQ (processor->setState (streamOf (bytes)), kResultOk);
	// A setState followed by getState reproduces all 260 bytes, reserved fields included.
	EXPECT_EQ (stateBytes (*processor), bytes);
}

// A stream that takes only so many bytes, then refuses.
class LimitedStream : public MemoryStream
{
public:
	explicit LimitedStream (int32 limit) : limit (limit) {}
	tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) SMTG_OVERRIDE
	{
		// Each write takes at most the remaining limit. With limit 10 and two 8-byte writes, 8
		// bytes are stored and then 2, each later write stores 0, and the reduced count is passed
		// on to MemoryStream::write.
		const int32 allowed = std::max (0, std::min (numBytes, limit));
		limit -= allowed;
		return MemoryStream::write (buffer, allowed, numBytesWritten);
	}

private:
	int32 limit;
};

TEST (ProcessorState, ShortWriteIsReportedAndKeepsWhatWasWritten)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	// Limits 0, 10 and 259 cut the record at its first byte, partway in and at its last byte.
	// getState must report failure each time, and the stream holds no more than the limit.
	for (int32 limit : {0, 10, 259})
	{
		auto stream = owned (new LimitedStream (limit));
		EXPECT_EQ (processor->getState (stream), kResultFalse) << limit;
		EXPECT_LE (stream->getSize (), limit);
	}
}

TEST (ProcessorState, LoadRedesignsTheBandsWhileInactive)
{
	// The processor is initialized but never activated, so setState applies the record at once.
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	auto bytes = freshState ();
	// A normalized gain of 0.75 maps to 0.75 × 32 − 16 = 8 dB.
	putDouble (bytes, 28 + 28, 0.75);  // MF1 gain +8 dB
	ASSERT_EQ (processor->setState (streamOf (bytes)), kResultOk);
	EXPECT_EQ (processor->engine.slotGain[1], 8.0);
	// Slot 7 is band 1 on the second channel (slots are numbered band + channel × band count, with
	// six bands), so the second channel's coefficients were designed as well.
	EXPECT_NE (processor->engine.slotB0[7], 0.0);
}

} // namespace
