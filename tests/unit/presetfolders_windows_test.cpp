// Windows: the user's preset folder lies in the profile, whatever characters its name holds
// (the Wine prefix of the tests names its user "Jürgen 田中"); the preset bar saves there, lists
// the file and loads it back.
#if defined(_WIN32)
#include "controller/plugcontroller.h"
#include "presets/presetfolders.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kv {
namespace {

namespace fs = std::filesystem;

/** The profile folder as the environment names it, in UTF-8. */
std::string profileFolder ()
{
	const wchar_t* profile = _wgetenv (L"USERPROFILE");
	return profile ? fs::path (profile).u8string () : std::string ();
}

TEST (WindowsPresetFolders, TheUsersFolderIsInTheProfileInUtf8)
{
	const std::string profile = profileFolder ();
	ASSERT_FALSE (profile.empty ());
	const std::vector<PresetFolder> folders = platformPresetFolders ();
	ASSERT_FALSE (folders.empty ());
	EXPECT_EQ (folders[0].path.rfind (profile + "\\", 0), 0u) << folders[0].path << " is not in " << profile;
}

TEST (WindowsPresetFolders, ThePresetBarSavesListsAndLoadsInTheProfile)
{
	Vst::HostApplication hostContext;
	IPtr<PlugController> controller = owned (new PlugController);
	ASSERT_EQ (controller->initialize (&hostContext), kResultOk);
	const std::string name = "Profile check \xC3\xBC\xE7\x94\xB0";  // "Profile check ü田"
	ASSERT_EQ (controller->savePreset (name, true), PlugController::SaveResult::saved)
	    << controller->getPresetStatus ().message;
	controller->getPresetLibrary ().scan ();
	PresetEntry saved;
	for (const PresetEntry& entry : controller->getPresetLibrary ().allEntries ())
		if (entry.name == name)
			saved = entry;
	ASSERT_FALSE (saved.path.empty ()) << "not listed";
	EXPECT_EQ (saved.path.rfind (profileFolder (), 0), 0u) << saved.path;
	EXPECT_TRUE (controller->loadPreset (saved)) << controller->getPresetStatus ().message;
	std::error_code ignored;
	fs::remove (fs::u8path (saved.path), ignored);
	controller->terminate ();
}

} // namespace
} // namespace kv
#endif
