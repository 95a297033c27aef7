// Windows entry points of a VST3 module. The names are exported undecorated through the
// module's .def file.
#include "public.sdk/source/main/moduleinit.h"

#include <windows.h>

HINSTANCE ghInst = nullptr;

extern "C" {

BOOL WINAPI DllMain (HINSTANCE hInst, DWORD reason, LPVOID /*reserved*/)
{
	if (reason == DLL_PROCESS_ATTACH)
	{
		ghInst = hInst;
		Steinberg::setPlatformModuleHandle (hInst);
	}
	return TRUE;
}

bool InitDll ()
{
	return Steinberg::enterModule ();
}

bool ExitDll ()
{
	return Steinberg::exitModule ();
}

} // extern "C"
