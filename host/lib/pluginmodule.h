// Loads a VST3 bundle the way a host does: the module file inside the bundle, its entry
// function (ModuleEntry on Linux, InitDll on Windows), and its class factory.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

#include <memory>
#include <string>

namespace kvhost {

/** The module file of a bundle on this platform:
    <bundle>/Contents/x86_64-linux/<name>.so or <bundle>/Contents/x86_64-win/<name>.vst3. */
std::string moduleFileInBundle (const std::string& bundlePath);

class PluginModule
{
public:
	/** Loads the bundle (or a module file given directly) and enters the module. Returns null
	    and fills error when the file is not a loadable VST3 module. */
	static std::unique_ptr<PluginModule> load (const std::string& path, std::string& error);

	/** Leaves the module (ModuleExit / ExitDll) and unloads it. */
	~PluginModule ();

	PluginModule (const PluginModule&) = delete;
	PluginModule& operator= (const PluginModule&) = delete;

	/** A fresh reference to the module's factory (GetPluginFactory). */
	Steinberg::IPtr<Steinberg::IPluginFactory> factory () const;

	/** An exported function of the module, or null. */
	void* symbol (const char* name) const;

	const std::string& modulePath () const { return path; }

private:
	PluginModule (void* handle, std::string path);

	void* handle;
	std::string path;
};

} // namespace kvhost
