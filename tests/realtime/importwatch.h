// What the Windows watch makes of each function that the plug-in module imports.
#pragma once

#include "watch.h"

namespace kvrt {

/** A violation of one category, or allowed on the audio thread. */
enum class ImportKind
{
	allocation = static_cast<int> (Category::allocation),
	lock = static_cast<int> (Category::lock),
	wait = static_cast<int> (Category::wait),
	systemCall = static_cast<int> (Category::systemCall),
	allowed
};

/** The kind of an imported function, by its name: allowed only if it neither allocates, locks,
    waits nor enters the kernel; every function not known to be harmless is a system call. */
ImportKind importKind (const char* function);

/** The calls armed threads made to the imported function of that name, whatever its kind. */
unsigned long armedCalls (const char* function);

} // namespace kvrt
