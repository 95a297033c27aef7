// The window class of the frames' child windows: registered with this module on first use and
// unregistered when the module is left for the last time.
#pragma once

#include <windows.h>

namespace VSTGUI {
namespace Win32 {

/** This module's instance (the DLL, or the program the toolkit is linked into). */
HINSTANCE moduleInstance ();

/** The class registered with windowProc; null when registration failed. The first call decides
    the procedure: every frame window of the module shares it. */
LPCWSTR frameWindowClass (WNDPROC windowProc);

} // namespace Win32
} // namespace VSTGUI
