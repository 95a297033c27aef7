/*
 * Serialises PlugParams in one fixed little-endian order: a 64-bit header written as zero, then
 * bypass, level, range, each band's gain, frequency, Q and switch, then the reserved values and
 * four reserved flags. Each step is chained with &&, so the first failed write or read skips the
 * rest. Reads go into a local record, and the caller's record is overwritten only after every read
 * has succeeded.
 */
#include "params/statestream.h"

#include "base/source/fstreamer.h"

namespace kv {

using namespace Steinberg;

namespace {

// Booleans travel as 32-bit integers.
int32 toInt (bool value)
{
	return value ? 1 : 0;
}

} // namespace

tresult writePlugParams (IBStream* stream, const PlugParams& record)
{
	if (!stream)
		return kResultFalse;
	IBStreamer out (stream, kLittleEndian);

	bool ok = out.writeInt64 (0) && out.writeInt32 (toInt (record.bypass)) &&
	          out.writeDouble (record.level) && out.writeDouble (record.range);
	for (const auto& band : record.bands)
		ok = ok && out.writeDouble (band.gain) && out.writeDouble (band.frequency) &&
		     out.writeDouble (band.q) && out.writeInt32 (toInt (band.enabled));
	for (double value : record.reservedValues)
		ok = ok && out.writeDouble (value);
	for (bool flag : record.reservedFlags)
		ok = ok && out.writeInt32 (toInt (flag));
	return ok ? kResultOk : kResultFalse;
}

tresult readPlugParams (IBStream* stream, PlugParams& record)
{
	if (!stream)
		return kResultFalse;
	IBStreamer in (stream, kLittleEndian);

	// The header is read so the position advances; its value is not used.
	int64 header = 0;
	int32 bypass = 0;
	PlugParams loaded;
	// Raw integers are kept so they become booleans only after every read has succeeded.
	int32 enabled[kNumBands] = {};
	int32 flags[4] = {};

	bool ok = in.readInt64 (header) && in.readInt32 (bypass) && in.readDouble (loaded.level) &&
	          in.readDouble (loaded.range);
	for (int b = 0; b < kNumBands; ++b)
	{
		auto& band = loaded.bands[b];
		ok = ok && in.readDouble (band.gain) && in.readDouble (band.frequency) &&
		     in.readDouble (band.q) && in.readInt32 (enabled[b]);
	}
	for (double& value : loaded.reservedValues)
		ok = ok && in.readDouble (value);
	for (int32& flag : flags)
		ok = ok && in.readInt32 (flag);
	if (!ok)
		return kResultFalse;

	// The three kinds of boolean follow different rules: bypass and the reserved flags count
	// only positive values as true, a band switch counts every non-zero value.
	loaded.bypass = bypass > 0;
	for (int b = 0; b < kNumBands; ++b)
		loaded.bands[b].enabled = enabled[b] != 0;
	for (int i = 0; i < 4; ++i)
		loaded.reservedFlags[i] = flags[i] > 0;
	// This is the only write to the caller's record.
	record = loaded;
	return kResultOk;
}

} // namespace kv
