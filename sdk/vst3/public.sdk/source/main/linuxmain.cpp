// Linux entry points of a VST3 module: the host calls ModuleEntry with the dlopen handle
// after loading and ModuleExit before unloading.
#include "public.sdk/source/main/moduleinit.h"
#include "pluginterfaces/base/fplatform.h"

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry (void* sharedLibraryHandle)
{
	Steinberg::setPlatformModuleHandle (sharedLibraryHandle);
	return Steinberg::enterModule ();
}

SMTG_EXPORT_SYMBOL bool ModuleExit ()
{
	return Steinberg::exitModule ();
}

} // extern "C"
