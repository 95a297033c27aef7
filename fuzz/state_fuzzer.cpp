// Arbitrary bytes as a saved state: into the setState of an inactive and of an active
// processor, and into the controller's setComponentState. A load is all or nothing, the
// processor always saves exactly 260 bytes afterwards, and the controller only ever shows
// normalized values from 0 to 1.
#include "controller/plugcontroller.h"
#include "params/parameters.h"
#include "processor/plugprocessor.h"
#include "params/statestream.h"

#include "processbuffers.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace Steinberg;
using Bytes = std::vector<uint8_t>;

void require (bool condition, const char* what)
{
	if (condition)
		return;
	std::fprintf (stderr, "state_fuzzer: %s\n", what);
	std::abort ();
}

// Where the fields lie in the record; read here independently of the plug-in's reader.
constexpr size_t kBypassAt = 8;
constexpr size_t kLevelAt = 12;
constexpr size_t kRangeAt = 20;
constexpr size_t kBandsAt = 28;
constexpr size_t kBandSize = 28;
constexpr size_t kEnabledInBand = 24;
constexpr size_t kFlagsAt = 244;
constexpr size_t kStateSize = kv::kStateSize;

// The fuzzing machines are little-endian, like the stream.
int32 int32At (const uint8_t* data, size_t at)
{
	int32 value;
	std::memcpy (&value, data + at, sizeof (value));
	return value;
}

double doubleAt (const uint8_t* data, size_t at)
{
	double value;
	std::memcpy (&value, data + at, sizeof (value));
	return value;
}

void putInt32 (Bytes& bytes, size_t at, int32 value)
{
	std::memcpy (bytes.data () + at, &value, sizeof (value));
}

/** What the processor must save after loading a stream: its first 260 bytes with the header
    written as 0 and every boolean as 0 or 1, each kind by its own rule. */
Bytes canonicalState (const uint8_t* data)
{
	Bytes bytes (data, data + kStateSize);
	std::fill (bytes.begin (), bytes.begin () + 8, 0);
	putInt32 (bytes, kBypassAt, int32At (data, kBypassAt) > 0);
	for (size_t band = 0; band < kv::kNumBands; ++band)
	{
		const size_t at = kBandsAt + band * kBandSize + kEnabledInBand;
		putInt32 (bytes, at, int32At (data, at) != 0);
	}
	for (size_t flag = 0; flag < 4; ++flag)
		putInt32 (bytes, kFlagsAt + 4 * flag, int32At (data, kFlagsAt + 4 * flag) > 0);
	return bytes;
}

/** The value a full stream holds for a parameter; switches as 0 or 1 by their own rules. */
double storedValue (const uint8_t* data, Vst::ParamID id)
{
	using namespace kv::ParamIds;
	if (id == kBypass)
		return int32At (data, kBypassAt) > 0 ? 1.0 : 0.0;
	if (id == kLevel)
		return doubleAt (data, kLevelAt);
	if (id == kRange)
		return doubleAt (data, kRangeAt);
	const size_t band = kBandsAt + (id - kBandBase) / kBandStride * kBandSize;
	const size_t field = (id - kBandBase) % kBandStride;  // gain, frequency, q, switch
	if (field == 3)
		return int32At (data, band + kEnabledInBand) != 0 ? 1.0 : 0.0;
	return doubleAt (data, band + 8 * field);
}

/** A stream that reads the fuzzer's bytes in place, so reading past them is caught. */
IPtr<MemoryStream> streamOver (const uint8_t* data, size_t size)
{
	return owned (new MemoryStream (const_cast<uint8_t*> (data), static_cast<TSize> (size)));
}

Bytes savedState (kv::PlugProcessor& processor)
{
	auto stream = owned (new MemoryStream);
	require (processor.getState (stream) == kResultOk, "getState failed");
	const auto* data = reinterpret_cast<const uint8_t*> (stream->getData ());
	return Bytes (data, data + stream->getSize ());
}

/** One block of a bounded signal; every output sample must be finite. */
void processOneBlock (kv::PlugProcessor& processor)
{
	constexpr int32 kBlock = 64;
	kvhost::ProcessBuffers buffers (Vst::kSample32, kBlock);
	for (int32 i = 0; i < kBlock; ++i)
	{
		buffers.setInput (0, i, std::sin (0.3 * i));
		buffers.setInput (1, i, i % 2 ? 1.0 : -1.0);
	}
	processor.process (buffers.data (kBlock));
	for (int32 c = 0; c < 2; ++c)
		for (int32 i = 0; i < kBlock; ++i)
			require (std::isfinite (buffers.output (c, i)), "output sample not finite after a load");
}

void loadIntoProcessor (const uint8_t* data, size_t size, bool active)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	if (active)
		processor->setActive (true);
	const Bytes before = savedState (*processor);
	const bool complete = size >= kStateSize;

	const tresult result = processor->setState (streamOver (data, size));
	require (result == (complete ? kResultOk : kResultFalse), "setState result");
	const Bytes expected = complete ? canonicalState (data) : before;
	const Bytes after = savedState (*processor);
	require (after.size () == kStateSize, "getState did not write 260 bytes");
	require (after == expected, "the saved state is not the loaded one (or changed on a refusal)");

	if (active)
	{
		// The audio thread takes the load over at its next block; the saved state stays.
		processOneBlock (*processor);
		require (savedState (*processor) == expected, "the saved state changed after a block");
		processor->setActive (false);
	}
	processor->terminate ();
}

void loadIntoController (const uint8_t* data, size_t size)
{
	auto controller = owned (new kv::PlugController);
	controller->initialize (nullptr);
	const int32 count = controller->getParameterCount ();
	std::vector<Vst::ParameterInfo> infos (static_cast<size_t> (count));
	std::vector<double> before;
	for (int32 i = 0; i < count; ++i)
	{
		controller->getParameterInfo (i, infos[static_cast<size_t> (i)]);
		before.push_back (controller->getParamNormalized (infos[static_cast<size_t> (i)].id));
	}
	const bool complete = size >= kStateSize;

	const tresult result = controller->setComponentState (streamOver (data, size));
	require (result == (complete ? kResultOk : kResultFalse), "setComponentState result");
	for (int32 i = 0; i < count; ++i)
	{
		const Vst::ParameterInfo& info = infos[static_cast<size_t> (i)];
		const double shown = controller->getParamNormalized (info.id);
		require (shown >= 0.0 && shown <= 1.0, "a parameter shows a value outside 0..1");
		if (!complete)
		{
			require (shown == before[static_cast<size_t> (i)], "a refused state changed a parameter");
			continue;
		}
		// What the processor plays: a stored NaN as the default, other values clamped.
		const double stored = storedValue (data, info.id);
		const double expected = std::isnan (stored) ? info.defaultNormalizedValue
		                                            : std::clamp (stored, 0.0, 1.0);
		require (shown == expected, "a parameter does not show its stored value");

		// A host may ask for the text of any value, the stored one included.
		Vst::String128 text {};
		controller->getParamStringByValue (info.id, stored, text);
		controller->getParamStringByValue (info.id, shown, text);
	}
	controller->terminate ();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	loadIntoProcessor (data, size, false);
	loadIntoProcessor (data, size, true);
	loadIntoController (data, size);
	return 0;
}
