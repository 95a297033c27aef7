/*
 * Writes and reads .vstpreset bytes through the SDK's PresetFile over an in-memory stream.
 * writePreset lets savePreset collect the component's and the controller's state and copies the
 * stream's bytes out. readPreset parses the chunk list, checks the chunk bounds and the class
 * identifier and requires a component state, then restores the component, then hands the same
 * component state to the controller, and last the controller's own state when the file has one; it
 * stops at the first refusal.
 */
#include "vstpresetio.h"

#include "textconvert.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

namespace kvhost {

namespace {

/** The SDK's reader takes the chunk list's offsets and sizes as they come, and its memory
    stream reads before its buffer at a negative offset: every chunk must lie inside the file. */
bool chunksInside (const Vst::PresetFile& file, int64 fileSize)
{
	for (int32 i = 0; i < file.getEntryCount (); ++i)
	{
		const Vst::PresetFile::Entry& entry = file.at (i);
		// Comparing size with fileSize - offset cannot overflow as offset + size could. Example:
		// in a 100-byte file, offset 90 and size 20 fail because 20 > 10.
		if (entry.offset < 0 || entry.size < 0 || entry.offset > fileSize || entry.size > fileSize - entry.offset)
			return false;
	}
	return true;
}

} // namespace

bool writePreset (PluginInstance& instance, std::vector<char>& bytes, std::string& error)
{
	auto stream = owned (new MemoryStream);
	if (!Vst::PresetFile::savePreset (stream, instance.classId (), instance.component (),
	                                  instance.controller ()))
	{
		error = "the plug-in did not hand over its state for the preset";
		return false;
	}
	// The stream's size, not its capacity, bounds the copy.
	bytes.assign (stream->getData (), stream->getData () + stream->getSize ());
	return true;
}

bool readPreset (PluginInstance& instance, const std::vector<char>& bytes, std::string& error)
{
	// The stream only reads; MemoryStream takes non-const memory without owning it.
	std::vector<char> copy = bytes;
	auto stream = owned (new MemoryStream (copy.data (), static_cast<TSize> (copy.size ())));
	Vst::PresetFile file (stream);
	if (!file.readChunkList ())
	{
		error = "not a VST3 preset file";
		return false;
	}
	// copy and bytes have the same size, so the check covers the stream's buffer.
	if (!chunksInside (file, static_cast<int64> (bytes.size ())))
	{
		error = "not a VST3 preset file (its chunk list points outside the file)";
		return false;
	}
	// Checked before any state is restored, so a mismatch leaves the instance untouched.
	if (file.getClassID () != instance.classId ())
	{
		error = "the preset belongs to another plug-in (class " + classIdText (file.getClassID ().toTUID ()) +
		        "; this plug-in's class is " + classIdText (instance.classId ().toTUID ()) + ")";
		return false;
	}
	if (!file.contains (Vst::kComponentState))
	{
		error = "the preset holds no component state";
		return false;
	}
	// The component is restored before the controller, which then receives the same component
	// chunk to bring its parameters in line.
	if (!file.restoreComponentState (instance.component ()))
	{
		error = "the plug-in refused the preset's component state";
		return false;
	}
	// Without a controller the component state alone completes the load.
	if (auto* controller = instance.controller ())
	{
		if (!file.restoreComponentState (controller))
		{
			error = "the plug-in's controller refused the preset's component state";
			return false;
		}
		if (file.contains (Vst::kControllerState) && !file.restoreControllerState (controller))
		{
			error = "the plug-in's controller refused the preset's controller state";
			return false;
		}
	}
	return true;
}

} // namespace kvhost
