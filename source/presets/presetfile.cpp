#include "presets/presetfile.h"

#include "params/plugids.h"
#include "params/statestream.h"
#include "presets/fileaccess.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kv {
namespace {

using namespace Steinberg;

// The file's header: 'VST3', the format version, the class identifier as 32 characters and the
// chunk list's offset (64-bit little-endian); the chunks lie between it and the list.
constexpr int64_t kHeaderSize = 48;
constexpr std::size_t kListOffsetAt = 40;

PresetReading refused (const char* reason)
{
	PresetReading reading;
	reading.reason = reason;
	return reading;
}

int64_t listOffsetOf (const std::vector<char>& bytes)
{
	int64_t offset = 0;
	std::memcpy (&offset, bytes.data () + kListOffsetAt, sizeof (offset));
	return offset;
}

/** Every chunk lies whole between the header and the chunk list, and no two overlap. The SDK's
    reader takes offsets and sizes as they come; a chunk outside the file would be read short
    or from the wrong place. */
bool chunksLieApart (const Vst::PresetFile& file, const std::vector<char>& bytes)
{
	const int64_t listOffset = listOffsetOf (bytes);
	std::vector<std::pair<int64_t, int64_t>> spans;
	for (int32 i = 0; i < file.getEntryCount (); ++i)
	{
		const Vst::PresetFile::Entry& entry = file.at (i);
		if (entry.size < 0 || entry.offset < 0 || entry.offset > listOffset)
			return false;
		if (entry.size == 0)
			continue;
		if (entry.offset < kHeaderSize || entry.size > listOffset - entry.offset)
			return false;
		spans.push_back ({entry.offset, entry.offset + entry.size});
	}
	std::sort (spans.begin (), spans.end ());
	for (std::size_t i = 1; i < spans.size (); ++i)
		if (spans[i].first < spans[i - 1].second)
			return false;
	return true;
}

} // namespace

PresetReading readPresetBytes (const std::vector<char>& bytes)
{
	// MemoryStream takes non-const memory; it only reads here.
	std::vector<char> copy = bytes;
	auto stream = owned (new MemoryStream (copy.data (), static_cast<TSize> (copy.size ())));
	Vst::PresetFile file (stream);
	if (!file.readChunkList ())
		return refused ("not a VST3 preset file (damaged or cut short)");
	if (!chunksLieApart (file, bytes))
		return refused ("not a VST3 preset file (its parts lie outside it or overlap)");
	if (file.getClassID () != kProcessorUID)
		return refused ("a preset of another plug-in");
	const Vst::PresetFile::Entry* entry = file.getEntry (Vst::kComponentState);
	if (!entry)
		return refused ("the preset holds no settings");
	if (entry->size < kStateSize)
		return refused ("the preset's settings are cut short");
	if (entry->size > kStateSize)
		return refused ("the preset's settings are longer than this plug-in's");
	auto state = owned (new Vst::ReadOnlyBStream (stream, entry->offset, entry->size));
	PresetReading reading;
	if (readPlugParams (state, reading.record) != kResultOk)
		return refused ("the preset's settings are cut short");
	reading.ok = true;
	return reading;
}

PresetReading readPresetFile (const std::string& utf8Path)
{
	std::vector<char> bytes;
	if (!readWholeFile (utf8Path, kMaxPresetFileBytes, bytes))
		return refused ("the file cannot be read or is too large for a preset");
	return readPresetBytes (bytes);
}

std::vector<char> presetBytes (const PlugParams& record)
{
	auto state = owned (new MemoryStream);
	auto file = owned (new MemoryStream);
	if (writePlugParams (state, record) != kResultOk)
		return {};
	state->seek (0, IBStream::kIBSeekSet, nullptr);
	if (!Vst::PresetFile::savePreset (file, kProcessorUID, state))
		return {};
	return std::vector<char> (file->getData (), file->getData () + file->getSize ());
}

bool writePresetFile (const std::string& utf8Path, const PlugParams& record, std::string& reason,
                      const std::function<void ()>& betweenWriteAndRename)
{
	const std::vector<char> bytes = presetBytes (record);
	if (bytes.empty ())
	{
		reason = "the preset could not be made";
		return false;
	}
	return replaceFileAtomically (utf8Path, bytes, reason, betweenWriteAndRename);
}

} // namespace kv
