// Messages the processor sends its controller through their connection (IConnectionPoint).
// They are sent from the main thread only, never from process.
#pragma once

namespace kv {

/** The rate the processor runs its designs at, as the double attribute kSampleRateAttribute;
    sent when a set-up or an activation changes it, and again on connection. */
constexpr const char* kSampleRateMessage = "KvSampleRate";
constexpr const char* kSampleRateAttribute = "rate";

} // namespace kv
