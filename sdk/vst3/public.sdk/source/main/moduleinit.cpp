#include "public.sdk/source/main/moduleinit.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Steinberg {
namespace {

struct Entry
{
	ModuleInitFunction function;
	ModuleInitPriority priority;
};
using EntryList = std::vector<Entry>;

// Function-local statics: initialisers in other translation units register during static
// construction, in an order the language leaves open.
EntryList& initializers ()
{
	static EntryList list;
	return list;
}

EntryList& terminators ()
{
	static EntryList list;
	return list;
}

void runInPriorityOrder (EntryList& list)
{
	std::stable_sort (list.begin (), list.end (),
	                  [] (const Entry& a, const Entry& b) { return a.priority < b.priority; });
	for (auto& entry : list)
		entry.function ();
}

void* platformModuleHandle = nullptr;
int32 initCount = 0;

} // namespace

ModuleInitializer::ModuleInitializer (ModuleInitFunction&& function, ModuleInitPriority priority)
{
	initializers ().push_back ({std::move (function), priority});
}

ModuleTerminator::ModuleTerminator (ModuleInitFunction&& function, ModuleInitPriority priority)
{
	terminators ().push_back ({std::move (function), priority});
}

void* getPlatformModuleHandle ()
{
	return platformModuleHandle;
}

void setPlatformModuleHandle (void* handle)
{
	platformModuleHandle = handle;
}

bool enterModule ()
{
	if (++initCount == 1)
		runInPriorityOrder (initializers ());
	return true;
}

bool exitModule ()
{
	--initCount;
	if (initCount == 0)
	{
		runInPriorityOrder (terminators ());
		return true;
	}
	if (initCount < 0)
	{
		// Stay at zero so that a later InitDll initialises the module again.
		initCount = 0;
		return false;
	}
	return true;
}

} // namespace Steinberg
