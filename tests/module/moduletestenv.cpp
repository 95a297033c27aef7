/*
 * Keeps the bundle path given on the command line and loads that bundle for the module tests. main
 * must store the path before RUN_ALL_TESTS, and the loaders report failures as non-fatal test
 * failures and return null.
 */
#include "moduletestenv.h"

#include <cstring>

namespace kvtest {
namespace {

std::string& bundlePathStorage ()
{
	static std::string path;
	return path;
}

} // namespace

const std::string& bundlePath ()
{
	return bundlePathStorage ();
}

std::unique_ptr<kvhost::PluginModule> loadBundle (const std::string& path)
{
	std::string error;
	auto module = kvhost::PluginModule::load (path, error);
	EXPECT_TRUE (module) << error;
	return module;
}

// Called from LoadedPlugin's member initializer after module, which is declared first; a failed
// load gives a null instance.
std::unique_ptr<kvhost::PluginInstance> LoadedPlugin::createInstance () const
{
	if (!module)
		return nullptr;
	std::string error;
	auto created = kvhost::PluginInstance::create (module->factory (), error);
	EXPECT_TRUE (created) << error;
	return created;
}

} // namespace kvtest

int main (int argc, char** argv)
{
	testing::InitGoogleTest (&argc, argv);
	// Runs after InitGoogleTest has taken out gtest's own options; a later --bundle replaces an
	// earlier one.
	for (int i = 1; i < argc; ++i)
		if (std::strncmp (argv[i], "--bundle=", 9) == 0)
			kvtest::bundlePathStorage () = argv[i] + 9;
	if (kvtest::bundlePath ().empty ())
	{
		std::fprintf (stderr, "usage: %s --bundle=PATH/KV_QUILL.vst3 [gtest options]\n", argv[0]);
		return 2;
	}
	return RUN_ALL_TESTS ();
}
