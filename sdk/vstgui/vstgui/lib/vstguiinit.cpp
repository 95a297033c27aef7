/*
 * Holds the toolkit's start-up state in file-scope variables that init sets and exit clears. It
 * also provides one shared PlatformFactory, created on first use.
 */
#include "vstgui/lib/vstguiinit.h"

namespace VSTGUI {
namespace {

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

PlatformInstanceHandle instanceHandle = nullptr;
bool initialized = false;

} // namespace

void init (PlatformInstanceHandle instance)
{
	instanceHandle = instance;
	initialized = true;
}

void exit ()
{
	initialized = false;
	instanceHandle = nullptr;
}

bool isInitialized ()
{
	return initialized;
}

PlatformInstanceHandle getInstanceHandle ()
{
	return instanceHandle;
}

void PlatformFactory::setResourceBasePath (const std::string& utf8Path)
{
	resourceBasePath = utf8Path;
	// An empty path stays empty, so no resources are read from the root. "C:\res" gains a
	// separator, while "C:\res\" is kept as it is.
	if (!resourceBasePath.empty () && resourceBasePath.back () != kPathSeparator)
		resourceBasePath += kPathSeparator;
}

PlatformFactory& getPlatformFactory ()
{
	static PlatformFactory factory;
	return factory;
}

} // namespace VSTGUI
