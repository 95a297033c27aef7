// Arbitrary bytes as a .vstpreset file, through both readers that open preset files: the preset
// bar's (readPresetBytes) and the command-line host's (readPreset into a plug-in instance made
// from the module's own factory). The preset bar's reader accepts only a whole state, which
// then writes back to a file that reads as the same record; it refuses everything else with a
// reason. What the preset bar accepts the host loads as the same state; the host, which loads
// any plug-in, leaves the rest to the plug-in's setState (which takes a longer state too).
#include "params/statestream.h"
#include "presets/presetfile.h"

#include "plugininstance.h"
#include "vstpresetio.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory ();

namespace {

using namespace Steinberg;

void require (bool condition, const char* what)
{
	if (condition)
		return;
	std::fprintf (stderr, "preset_fuzzer: %s\n", what);
	std::abort ();
}

std::vector<char> stateBytes (const kv::PlugParams& record)
{
	auto stream = owned (new MemoryStream);
	require (kv::writePlugParams (stream, record) == kResultOk, "a read record does not write");
	return std::vector<char> (stream->getData (), stream->getData () + stream->getSize ());
}

std::vector<char> componentState (kvhost::PluginInstance& instance)
{
	auto stream = owned (new MemoryStream);
	require (instance.component ()->getState (stream) == kResultOk, "getState failed");
	return std::vector<char> (stream->getData (), stream->getData () + stream->getSize ());
}

/** The preset bar's reader; the state it read, or empty when it refused. */
std::vector<char> readByPresetBar (const std::vector<char>& bytes)
{
	const kv::PresetReading reading = kv::readPresetBytes (bytes);
	if (!reading.ok)
	{
		require (!reading.reason.empty (), "a refusal without a reason");
		return {};
	}
	const std::vector<char> state = stateBytes (reading.record);
	const kv::PresetReading again = kv::readPresetBytes (kv::presetBytes (reading.record));
	require (again.ok, "a written preset is refused");
	require (stateBytes (again.record) == state, "a preset written back reads as another record");
	return state;
}

void readByHost (const std::vector<char>& bytes, const std::vector<char>& presetBarState)
{
	IPtr<IPluginFactory> factory = owned (GetPluginFactory ());
	std::string error;
	auto instance = kvhost::PluginInstance::create (factory, error);
	require (instance != nullptr, "no plug-in instance");
	const bool loaded = kvhost::readPreset (*instance, bytes, error);
	require (loaded || !error.empty (), "the host refused a preset without a reason");
	if (presetBarState.empty ())
		return;
	require (loaded, "the host refused a preset that the preset bar reads");
	require (componentState (*instance) == presetBarState, "the host loaded another record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	const std::vector<char> bytes (data, data + size);
	readByHost (bytes, readByPresetBar (bytes));
	return 0;
}
