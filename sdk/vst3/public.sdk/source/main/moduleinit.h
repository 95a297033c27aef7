// Module initialisation: functions that run when the module is first entered and when it is
// finally left, each with a priority (lower values run first).
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <functional>

namespace Steinberg {

using ModuleInitFunction = std::function<void()>;
using ModuleInitPriority = uint32;
constexpr ModuleInitPriority kDefaultModuleInitPriority = 500;

/** Registers a function to run at module initialisation; declare as a static object. */
struct ModuleInitializer
{
	explicit ModuleInitializer (ModuleInitFunction&& function,
	                            ModuleInitPriority priority = kDefaultModuleInitPriority);
};

/** Registers a function to run at module de-initialisation; declare as a static object. */
struct ModuleTerminator
{
	explicit ModuleTerminator (ModuleInitFunction&& function,
	                           ModuleInitPriority priority = kDefaultModuleInitPriority);
};

/** The handle the platform gave the module: the HINSTANCE on Windows, the dlopen handle on
    Linux; null before the platform entry has run. */
void* getPlatformModuleHandle ();
void setPlatformModuleHandle (void* handle);

/** Counted module entry and exit shared by the platform entry points: the first enter runs
    every initialiser, the exit that brings the count back to zero runs every terminator, and
    an exit without a matching enter fails. */
bool enterModule ();
bool exitModule ();

} // namespace Steinberg
