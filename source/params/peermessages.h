// Messages processor and controller send each other through their connection
// (IConnectionPoint). They are sent from the main thread only, never from process.
#pragma once

namespace kv {

/** The rate the processor runs its designs at, as the double attribute kSampleRateAttribute;
    sent when a set-up or an activation changes it, and again on connection. */
constexpr const char* kSampleRateMessage = "KvSampleRate";
constexpr const char* kSampleRateAttribute = "rate";

/** Where the analyzer's ring can be found: the integer attributes kAnalyzerTokenAttribute (the
    ring's token in the process-wide registry) and kAnalyzerProcessAttribute (the sender's
    process id); sent on connection. */
constexpr const char* kAnalyzerMessage = "KvAnalyzer";
constexpr const char* kAnalyzerTokenAttribute = "token";
constexpr const char* kAnalyzerProcessAttribute = "process";

/** From the controller: the band to hear on its own, as the integer attribute
    kListenBandAttribute, 0 to kNumBands - 1 (LF to HF), or kNoListenBand (-1) to hear the
    equaliser again; sent when a listen gesture starts and ends. */
constexpr const char* kListenMessage = "KvListen";
constexpr const char* kListenBandAttribute = "band";

} // namespace kv
