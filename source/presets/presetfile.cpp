#include "presets/presetfile.h"

#include "params/plugids.h"
#include "params/statestream.h"
#include "presets/fileaccess.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

namespace kv {
namespace {

using namespace Steinberg;

// A kv QUILL preset is well under a kilobyte; a file far larger is not one.
constexpr std::size_t kMaxPresetBytes = 1 << 20;

PresetReading refused (const char* reason)
{
	PresetReading reading;
	reading.reason = reason;
	return reading;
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
	if (file.getClassID () != kProcessorUID)
		return refused ("a preset of another plug-in");
	const Vst::PresetFile::Entry* entry = file.getEntry (Vst::kComponentState);
	if (!entry)
		return refused ("the preset holds no settings");
	auto state = owned (new Vst::ReadOnlyBStream (stream, entry->offset, entry->size));
	PresetReading reading;
	if (entry->size < kStateSize || readPlugParams (state, reading.record) != kResultOk)
		return refused ("the preset's settings are cut short");
	reading.ok = true;
	return reading;
}

PresetReading readPresetFile (const std::string& utf8Path)
{
	std::vector<char> bytes;
	if (!readWholeFile (utf8Path, kMaxPresetBytes, bytes))
		return refused ("the file cannot be read");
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
