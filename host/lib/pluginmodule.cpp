/*
 * Loads a VST3 module the way a host does, with one set of helpers per platform: LoadLibraryW and
 * GetProcAddress on Windows, dlopen and dlsym elsewhere. load turns a bundle folder into the
 * module file inside it, checks that the file exists, opens it, requires a GetPluginFactory export
 * and only then calls the entry function, closing the library again on each failure. The
 * destructor calls the exit function before unloading, and factory and symbol look exports up in
 * the open handle on every call.
 */
#include "pluginmodule.h"

#include "utf8files.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#endif


namespace kvhost {

using namespace Steinberg;

namespace {

using GetFactoryProc = IPluginFactory* (PLUGIN_API*) ();
using EnterProc = bool (*) (void*);
using InitDllProc = bool (*) ();
using ExitProc = bool (*) ();

// Example: "/p/Foo.vst3/" loses its trailing slash, keeps "Foo.vst3" after the last separator and
// returns "Foo"; a name without ".vst3" comes back whole.
std::string bundleName (const std::string& bundlePath)
{
	std::string trimmed = bundlePath;
	while (!trimmed.empty () && (trimmed.back () == '/' || trimmed.back () == '\\'))
		trimmed.pop_back ();
	const auto slash = trimmed.find_last_of ("/\\");
	std::string name = slash == std::string::npos ? trimmed : trimmed.substr (slash + 1);
	const auto dot = name.rfind (".vst3");
	return dot == std::string::npos ? name : name.substr (0, dot);
}

#if defined(_WIN32)

// Paths beyond MAX_PATH load only in their extended form: absolute, backslashes, \\?\ prefix.
std::wstring extendedLengthPath (const std::wstring& path)
{
	const std::wstring prefix = L"\\\\?\\";
	if (path.size () < MAX_PATH || path.compare (0, prefix.size (), prefix) == 0)
		return path;
	// Asked with an empty buffer, GetFullPathNameW returns the size including the terminator; the
	// second call returns the length without it, which the resize trims to. On failure the path is
	// used as given.
	const DWORD length = GetFullPathNameW (path.c_str (), 0, nullptr, nullptr);
	if (length == 0)
		return path;
	std::wstring full (length, L'\0');
	full.resize (GetFullPathNameW (path.c_str (), length, full.data (), nullptr));
	// A network path "\\server\share\x" becomes "\\?\UNC\server\share\x".
	if (full.compare (0, 2, L"\\\\") == 0)
		return prefix + L"UNC\\" + full.substr (2);
	return prefix + full;
}

bool isDirectory (const std::string& path)
{
	const DWORD attributes = GetFileAttributesW (extendedLengthPath (widen (path)).c_str ());
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists (const std::string& path)
{
	return GetFileAttributesW (extendedLengthPath (widen (path)).c_str ()) != INVALID_FILE_ATTRIBUTES;
}

void* openLibrary (const std::string& path, std::string& error)
{
	HMODULE module = LoadLibraryW (extendedLengthPath (widen (path)).c_str ());
	if (!module)
		error = path + " is not a loadable VST3 module (Windows error " + std::to_string (GetLastError ()) + ")";
	return module;
}

void* findSymbol (void* handle, const char* name)
{
	return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
}

void closeLibrary (void* handle)
{
	FreeLibrary (static_cast<HMODULE> (handle));
}

// A module without InitDll counts as entered; only an InitDll returning false fails.
bool enterModule (void* handle)
{
	auto init = reinterpret_cast<InitDllProc> (findSymbol (handle, "InitDll"));
	return !init || init ();
}

void exitModule (void* handle)
{
	if (auto exit = reinterpret_cast<ExitProc> (findSymbol (handle, "ExitDll")))
		exit ();
}

constexpr const char* kPlatformFolder = "x86_64-win";
constexpr const char* kModuleSuffix = ".vst3";

#else

bool isDirectory (const std::string& path)
{
	struct stat info {};
	return stat (path.c_str (), &info) == 0 && S_ISDIR (info.st_mode);
}

bool exists (const std::string& path)
{
	struct stat info {};
	return stat (path.c_str (), &info) == 0;
}

void* openLibrary (const std::string& path, std::string& error)
{
	// RTLD_LOCAL keeps the module's symbols out of the global namespace; RTLD_LAZY resolves
	// functions on their first call.
	void* handle = dlopen (path.c_str (), RTLD_LAZY | RTLD_LOCAL);
	if (!handle)
	{
		const char* reason = dlerror ();
		error = path + " is not a loadable VST3 module" + (reason ? std::string (" (") + reason + ")" : std::string ());
	}
	return handle;
}

void* findSymbol (void* handle, const char* name)
{
	return dlsym (handle, name);
}

void closeLibrary (void* handle)
{
	dlclose (handle);
}

// Here ModuleEntry must exist and return true; it receives the library handle.
bool enterModule (void* handle)
{
	auto entry = reinterpret_cast<EnterProc> (findSymbol (handle, "ModuleEntry"));
	return entry && entry (handle);
}

void exitModule (void* handle)
{
	if (auto exit = reinterpret_cast<ExitProc> (findSymbol (handle, "ModuleExit")))
		exit ();
}

constexpr const char* kPlatformFolder = "x86_64-linux";
constexpr const char* kModuleSuffix = ".so";

#endif

} // namespace

// Example on Linux: "/p/Foo.vst3" gives "/p/Foo.vst3/Contents/x86_64-linux/Foo.so".
std::string moduleFileInBundle (const std::string& bundlePath)
{
	return bundlePath + "/Contents/" + kPlatformFolder + "/" + bundleName (bundlePath) + kModuleSuffix;
}

std::unique_ptr<PluginModule> PluginModule::load (const std::string& path, std::string& error)
{
	const bool bundle = isDirectory (path);
	const std::string file = bundle ? moduleFileInBundle (path) : path;
	if (!exists (file))
	{
		error = bundle ? path + " is not a VST3 bundle for this platform: it has no " + file
		               : path + " does not exist";
		return nullptr;
	}
	void* handle = openLibrary (file, error);
	if (!handle)
		return nullptr;
	// Checked before entering, so a library that is no VST3 module never has its entry function
	// run.
	if (!findSymbol (handle, "GetPluginFactory"))
	{
		error = file + " is not a VST3 module: it exports no GetPluginFactory";
		closeLibrary (handle);
		return nullptr;
	}
	if (!enterModule (handle))
	{
		error = file + ": the module's entry function failed or is missing";
		closeLibrary (handle);
		return nullptr;
	}
	return std::unique_ptr<PluginModule> (new PluginModule (handle, file));
}

PluginModule::PluginModule (void* handle, std::string path) : handle (handle), path (std::move (path))
{
}

// The exit function must run while the library is still mapped.
PluginModule::~PluginModule ()
{
	exitModule (handle);
	closeLibrary (handle);
}

IPtr<IPluginFactory> PluginModule::factory () const
{
	auto get = reinterpret_cast<GetFactoryProc> (findSymbol (handle, "GetPluginFactory"));
	// owned takes over the reference GetPluginFactory hands out without adding another; a missing
	// export yields null.
	return owned (get ? get () : nullptr);
}

void* PluginModule::symbol (const char* name) const
{
	return findSymbol (handle, name);
}

} // namespace kvhost
