// Toolkit start-up: the module handle it runs in and the folder its resources are read from.
#pragma once

#include <string>

namespace VSTGUI {

using PlatformInstanceHandle = void*;

void init (PlatformInstanceHandle instance);
void exit ();
bool isInitialized ();
PlatformInstanceHandle getInstanceHandle ();

class PlatformFactory
{
public:
	/** Sets the folder that descriptions and images are read from; a final path separator is
	    added when the path lacks one. */
	void setResourceBasePath (const std::string& utf8Path);
	/** The folder with its final separator, or empty while no path was set. */
	const std::string& getResourceBasePath () const { return resourceBasePath; }

private:
	std::string resourceBasePath;
};

PlatformFactory& getPlatformFactory ();

} // namespace VSTGUI
