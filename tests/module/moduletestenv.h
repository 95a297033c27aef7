// The bundle under test and helpers shared by the module tests.
#pragma once

#include "pluginmodule.h"
#include "plugininstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kvtest {

/** Path of the bundle under test, from --bundle=PATH (set in main). */
const std::string& bundlePath ();

/** Loads the bundle under test; fails the test when it cannot. */
std::unique_ptr<kvhost::PluginModule> loadBundle (const std::string& path = bundlePath ());

/** The processor and controller of a freshly loaded bundle. */
struct LoadedPlugin
{
	std::unique_ptr<kvhost::PluginModule> module = loadBundle ();
	std::unique_ptr<kvhost::PluginInstance> instance = createInstance ();

private:
	std::unique_ptr<kvhost::PluginInstance> createInstance () const;
};

} // namespace kvtest
