/*
 * Keeps one process-wide table, guarded by a mutex, that maps random 64-bit tokens to weak
 * pointers of analysis rings. Publishing prunes dead entries and draws a fresh nonzero token.
 * Finding checks the process id first, then turns the weak pointer back into a shared one.
 */
#include "analyzer/ringregistry.h"

#include <chrono>
#include <map>
#include <mutex>
#include <random>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kv {
namespace RingRegistry {

namespace {

struct Table
{
	std::mutex lock;
	std::map<uint64_t, std::weak_ptr<AnalysisRing>> rings;
	std::mt19937_64 tokens;

	Table ()
	{
		// Unpredictable tokens, so that a stray number from elsewhere does not name a ring.
		std::random_device device;
		std::seed_seq seed {device (), device (), device (), device (),
		                    static_cast<unsigned> (std::chrono::steady_clock::now ().time_since_epoch ().count ())};
		tokens.seed (seed);
	}
};

Table& table ()
{
	// Built on first use; C++ makes this local static's initialisation thread-safe.
	static Table instance;
	return instance;
}

} // namespace

uint64_t publish (const std::shared_ptr<AnalysisRing>& ring)
{
	Table& registry = table ();
	std::lock_guard<std::mutex> guard (registry.lock);
	// Rings already destroyed are erased here, so the table does not grow with dead entries.
	for (auto it = registry.rings.begin (); it != registry.rings.end ();)
		it = it->second.expired () ? registry.rings.erase (it) : std::next (it);
	uint64_t token = 0;
	// Tokens are redrawn until nonzero and unused, because find treats 0 as no ring.
	while (token == 0 || registry.rings.count (token) != 0)
		token = registry.tokens ();
	registry.rings.emplace (token, ring);
	return token;
}

void withdraw (uint64_t token)
{
	Table& registry = table ();
	std::lock_guard<std::mutex> guard (registry.lock);
	registry.rings.erase (token);
}

std::shared_ptr<AnalysisRing> find (uint64_t token, uint64_t processId)
{
	// A token announced from another process cannot name a ring here.
	if (token == 0 || processId != RingRegistry::processId ())
		return nullptr;
	Table& registry = table ();
	std::lock_guard<std::mutex> guard (registry.lock);
	const auto found = registry.rings.find (token);
	// Gives null once the ring is destroyed, even while its token remains.
	return found != registry.rings.end () ? found->second.lock () : nullptr;
}

uint64_t processId ()
{
#if defined(_WIN32)
	return static_cast<uint64_t> (GetCurrentProcessId ());
#else
	return static_cast<uint64_t> (getpid ());
#endif
}

} // namespace RingRegistry
} // namespace kv
