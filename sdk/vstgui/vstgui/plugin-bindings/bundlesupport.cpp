#include "vstgui/plugin-bindings/bundlesupport.h"

#include "vstgui/lib/vstguiinit.h"

#include "public.sdk/source/main/moduleinit.h"

#if defined(_WIN32)
#include <windows.h>
#include <vector>
#else
#include <dlfcn.h>
#include <climits>
#include <cstdlib>
#endif

namespace VSTGUI {

std::optional<std::string> resourcePathForModule (const std::string& modulePath, char separator)
{
	const auto fileCut = modulePath.rfind (separator);
	if (fileCut == std::string::npos)
		return std::nullopt;
	const std::string platformFolder = modulePath.substr (0, fileCut);
	const auto folderCut = platformFolder.rfind (separator);
	if (folderCut == std::string::npos)
		return std::nullopt;
	return platformFolder.substr (0, folderCut) + separator + "Resources";
}

#if defined(_WIN32)

std::string currentModulePath ()
{
	const auto module = static_cast<HMODULE> (getInstanceHandle ());
	// Long install paths exceed MAX_PATH: grow the buffer until the whole name fits.
	std::vector<wchar_t> buffer (MAX_PATH);
	for (;;)
	{
		const DWORD length =
		    GetModuleFileNameW (module, buffer.data (), static_cast<DWORD> (buffer.size ()));
		if (length == 0)
			return {};
		if (length < buffer.size ())
		{
			const int bytes = WideCharToMultiByte (CP_UTF8, 0, buffer.data (), static_cast<int> (length),
			                                       nullptr, 0, nullptr, nullptr);
			std::string utf8 (static_cast<size_t> (bytes), '\0');
			WideCharToMultiByte (CP_UTF8, 0, buffer.data (), static_cast<int> (length), utf8.data (),
			                     bytes, nullptr, nullptr);
			return utf8;
		}
		if (buffer.size () >= 32768)
			return {};
		buffer.resize (buffer.size () * 2);
	}
}

constexpr char kModulePathSeparator = '\\';

#else

std::string currentModulePath ()
{
	Dl_info info {};
	if (dladdr (reinterpret_cast<void*> (&currentModulePath), &info) == 0 || !info.dli_fname)
		return {};
	// realpath allocates a buffer of the path's own length when given none.
	if (char* resolved = realpath (info.dli_fname, nullptr))
	{
		std::string path (resolved);
		free (resolved);
		return path;
	}
	return info.dli_fname;
}

constexpr char kModulePathSeparator = '/';

#endif

namespace {

// Runs last among the module initialisers: the toolkit learns its module and the bundle's
// resources folder before any editor can be created.
Steinberg::ModuleInitializer initToolkit (
    [] {
	    init (Steinberg::getPlatformModuleHandle ());
	    if (auto resources = resourcePathForModule (currentModulePath (), kModulePathSeparator))
		    getPlatformFactory ().setResourceBasePath (*resources);
    },
    0x7FFFFFFF);

} // namespace

} // namespace VSTGUI
