// The module finds its editor resources two folders above its own file, wherever and however
// deep the bundle is installed.
#include "moduletestenv.h"

#include "pluginterfaces/gui/iplugview.h"

#include <filesystem>

using namespace Steinberg;
namespace fs = std::filesystem;

namespace {

// The headless platform type of the editor toolkit: the editor opens without a window.
constexpr FIDString kHeadless = "KvHeadless";

// Returns kInternalError when the bundle will not load or no instance is made, and kNoInterface
// when the controller makes no editor view. Otherwise it returns the result of attaching the view
// headlessly; a view that did attach is removed again before it is released.
tresult openEditorOf (const std::string& bundle)
{
	auto module = kvtest::loadBundle (bundle);
	if (!module)
		return kInternalError;
	std::string error;
	auto instance = kvhost::PluginInstance::create (module->factory (), error);
	if (!instance)
		return kInternalError;
	auto view = owned (instance->controller ()->createView ("editor"));
	if (!view)
		return kNoInterface;
	const tresult result = view->attached (nullptr, kHeadless);
	if (result == kResultOk)
		view->removed ();
	return result;
}

// Each test that calls install gets its own copy of the bundle under the temporary folder;
// TearDown deletes that copy and ignores any error in doing so.
class InstalledBundle : public testing::Test
{
protected:
	void TearDown () override
	{
		std::error_code ignored;
		if (!root.empty ())
			fs::remove_all (root, ignored);
	}

	std::string install (const std::string& folders)
	{
		// The random seed and the test's name keep the folders of different tests and runs apart.
		root = fs::temp_directory_path () / fs::path ("kv-install-" + std::to_string (::testing::UnitTest::GetInstance ()->random_seed ()) + "-" +
		                                             ::testing::UnitTest::GetInstance ()->current_test_info ()->name ());
		const fs::path bundle = root / fs::path (folders) / "KV_QUILL.vst3";
		fs::create_directories (bundle.parent_path ());
		fs::copy (fs::path (kvtest::bundlePath ()), bundle, fs::copy_options::recursive);
		return bundle.u8string ();
	}

	fs::path root;
};

TEST_F (InstalledBundle, EditorOpensFromTheBuildFolder)
{
	EXPECT_EQ (openEditorOf (kvtest::bundlePath ()), kResultOk);
}

TEST_F (InstalledBundle, EditorOpensFromADeepFolder)
{
	EXPECT_EQ (openEditorOf (install ("a/b/c/d/e/f/g/h/i/j/Plug-Ins/VST3")), kResultOk);
}

TEST_F (InstalledBundle, EditorOpensFromAPathLongerThanTheOldLimit)
{
	std::string folders;
	// Eight folders of 40 letters and a slash come to 328 characters before the bundle's own name,
	// so the path exceeds 300 however short the temporary folder is.
	for (int i = 0; i < 8; ++i)
		folders += std::string (40, char ('a' + i)) + "/";
	const std::string bundle = install (folders);
	ASSERT_GT (bundle.size (), 300u);
	EXPECT_EQ (openEditorOf (bundle), kResultOk);
}

TEST_F (InstalledBundle, EditorWithoutResourcesFailsToOpenButThePluginWorks)
{
	const std::string bundle = install ("bare");
	// Only the copied bundle loses its Resources folder; the build's bundle is left intact.
	fs::remove_all (fs::u8path (bundle) / "Contents" / "Resources");
	EXPECT_EQ (openEditorOf (bundle), kResultFalse);
}

} // namespace
