// The factory presets built into the plug-in: the table presets/factory-presets.txt, turned into
// C++ by the build (factorypresettable.cpp in the build folder), so that the plug-in lists them
// even where only the bundle was copied. The same table becomes the installed .vstpreset files.
#pragma once

#include <cstddef>

namespace kv {

struct FactoryPreset
{
	const char* name;
	/** "Title=Value" settings in the parameters' units, null-terminated; every parameter not
	    named keeps the processor's start value. */
	const char* const* settings;
};

/** The table's presets, in its order. */
const FactoryPreset* factoryPresets ();
std::size_t factoryPresetCount ();

} // namespace kv
