// How a processor hands its analysis ring to its controller without a pointer in a message:
// the processor publishes the ring here under a random token and sends the token and its
// process id; the controller looks the token up. A controller in another process, or one that
// never hears from its processor, finds nothing. Main thread only (a lock guards the table).
#pragma once

#include "analyzer/analysisring.h"

#include <cstdint>
#include <memory>

namespace kv {

namespace RingRegistry {

/** Publishes the ring under a new token (never 0) until withdrawn; the table holds it weakly. */
uint64_t publish (const std::shared_ptr<AnalysisRing>& ring);
/** Removes the token; later look-ups find nothing. */
void withdraw (uint64_t token);
/** The ring under the token if it was published in this process and is still alive. */
std::shared_ptr<AnalysisRing> find (uint64_t token, uint64_t processId);
/** This process's id, as the announcement carries it. */
uint64_t processId ();

} // namespace RingRegistry

} // namespace kv
