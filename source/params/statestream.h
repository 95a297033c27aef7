// The 260-byte state stream: PlugParams in a fixed little-endian layout, written by the
// processor and read by both the processor and the controller.
#pragma once

#include "engine/plugparams.h"

#include "pluginterfaces/base/ibstream.h"

namespace kv {

constexpr int kStateSize = 260;

/** Writes the record; kResultFalse when the stream takes fewer bytes than a value's width
    (what was written before stays in the stream). */
Steinberg::tresult writePlugParams (Steinberg::IBStream* stream, const PlugParams& record);

/** Reads a whole record, all or nothing: on kResultFalse the record is unchanged. Bytes after
    the record are not read. */
Steinberg::tresult readPlugParams (Steinberg::IBStream* stream, PlugParams& record);

} // namespace kv
