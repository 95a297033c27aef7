#include "vstgui/lib/platform/win32/win32windowclass.h"

#include "public.sdk/source/main/moduleinit.h"

namespace VSTGUI {
namespace Win32 {
namespace {

ATOM registeredClass = 0;

// A class atom stands in for the class name wherever Windows takes one.
LPCWSTR classNameOf (ATOM atom)
{
	return reinterpret_cast<LPCWSTR> (static_cast<ULONG_PTR> (atom));
}

// A window class outlives neither its module nor its procedure: it goes with the module.
Steinberg::ModuleTerminator unregisterFrameWindowClass ([] {
	if (registeredClass && UnregisterClassW (classNameOf (registeredClass), moduleInstance ()))
		registeredClass = 0;
});

} // namespace

HINSTANCE moduleInstance ()
{
	HMODULE module = nullptr;
	GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
	                    reinterpret_cast<LPCWSTR> (&moduleInstance), &module);
	return module;
}

LPCWSTR frameWindowClass (WNDPROC windowProc)
{
	if (!registeredClass)
	{
		WNDCLASSEXW windowClass {};
		windowClass.cbSize = sizeof (windowClass);
		windowClass.style = CS_DBLCLKS;
		windowClass.lpfnWndProc = windowProc;
		windowClass.hInstance = moduleInstance ();
		windowClass.hCursor = LoadCursorW (nullptr, MAKEINTRESOURCEW (32512) /* IDC_ARROW */);
		windowClass.lpszClassName = L"KvToolkitFrame";
		registeredClass = RegisterClassExW (&windowClass);
	}
	return registeredClass ? classNameOf (registeredClass) : nullptr;
}

} // namespace Win32
} // namespace VSTGUI
