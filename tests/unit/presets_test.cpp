// The preset bar's presets: the built-in factory table against the installed files, refused
// files, saving and loading back, safe file names compared as the file system compares them,
// saves beside installed factory files, a save cut off between write and rename, and folders
// with thousands of files. Files are checked with the SDK's own preset reader.
#include "controller/plugcontroller.h"
#include "params/parameters.h"
#include "params/plugids.h"
#include "params/statestream.h"
#include "presets/presetfile.h"
#include "presets/fileaccess.h"
#include "presets/presetfolders.h"
#include "presets/presetlibrary.h"
#include "presets/presetnames.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads a whole file; a file that cannot be opened yields an empty vector, which edgeFile then
// flags.
std::vector<char> fileBytes (const fs::path& path)
{
	std::ifstream file (path, std::ios::binary);
	return std::vector<char> (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char> ());
}

// The temporary stream creates or truncates the file and closes it at the end of the statement, so
// callers can read the bytes back right away.
void writeBytes (const fs::path& path, const std::vector<char>& bytes)
{
	std::ofstream (path, std::ios::binary).write (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
}

/** The component state of a .vstpreset as the SDK's reader finds it (empty when refused). */
std::vector<char> componentStateOf (std::vector<char> bytes, FUID& classId)
{
	// bytes is taken by value, so the stream wraps this function's own copy for the rest of the
	// call.
	auto stream = owned (new MemoryStream (bytes.data (), static_cast<TSize> (bytes.size ())));
	Vst::PresetFile file (stream);
	// Refused files leave classId unchanged and return no bytes, so comparisons against a real
	// state fail visibly.
	if (!file.readChunkList () || !file.contains (Vst::kComponentState))
		return {};
	classId = file.getClassID ();
	const Vst::PresetFile::Entry* entry = file.getEntry (Vst::kComponentState);
	// The component chunk's size and offset come from the chunk list read above.
	std::vector<char> state (static_cast<size_t> (entry->size));
	stream->seek (entry->offset, IBStream::kIBSeekSet, nullptr);
	int32 read = 0;
	stream->read (state.data (), static_cast<int32> (state.size ()), &read);
	return state;
}

// Serialises a record with writePlugParams, giving bytes to compare with a file's component chunk;
// a failed write is reported as a test failure but the bytes are still returned.
std::vector<char> stateOf (const PlugParams& record)
{
	MemoryStream stream;
	EXPECT_EQ (writePlugParams (&stream, record), kResultOk);
	return std::vector<char> (stream.getData (), stream.getData () + stream.getSize ());
}

// Each instance makes its own folder under the system temp path, named from a random_device
// number, and removes it with everything inside on destruction, ignoring errors.
class ScratchFolder
{
public:
	ScratchFolder ()
	{
		std::random_device seed;
		path = fs::temp_directory_path () / ("kv-presets-" + std::to_string (seed ()));
		fs::create_directories (path);
	}
	~ScratchFolder ()
	{
		std::error_code ignored;
		fs::remove_all (path, ignored);
	}
	fs::path path;
};

class PresetController : public ::testing::Test
{
protected:
	void SetUp () override
	{
		ASSERT_EQ (controller->initialize (&hostContext), kResultOk);
		// Only the scratch folder is listed as a user folder, so a scan yields the factory group
		// plus groups from this folder.
		controller->getPresetLibrary ().setFolders ({{user.path.u8string (), "Your presets"}});
	}
	void TearDown () override { controller->terminate (); }

	// Normalized values in table order, so one comparison covers every parameter.
	std::vector<Vst::ParamValue> values ()
	{
		std::vector<Vst::ParamValue> result;
		for (const ParamSpec& entry : parameterTable ())
			result.push_back (controller->getParamNormalized (entry.id));
		return result;
	}

	/** A record in which every parameter differs from its start value. */
	static PlugParams distinctRecord ()
	{
		PlugParams record;
		record.bypass = true;
		record.level = 0.3125;
		record.range = 0.4375;
		// E.g. band 0 gets {0.125, 0.0625, 0.1, false} and band 1 {0.1875, 0.1875, 0.2, true}; odd
		// bands have the flag set.
		for (int band = 0; band < kNumBands; ++band)
			record.bands[band] = {0.125 + 0.0625 * band, 0.0625 + 0.125 * band, 0.1 + 0.1 * band, band % 2 == 1};
		return record;
	}

	Vst::HostApplication hostContext;
	IPtr<PlugController> controller = owned (new PlugController);
	ScratchFolder user;
};

TEST_F (PresetController, BuiltInTableEqualsTheInstalledFiles)
{
	size_t files = 0;
	// Counts only .vstpreset files, so a missing or extra installed file fails the count before
	// any content is checked.
	for (const auto& item : fs::directory_iterator (KV_PRESET_DIR))
		files += item.path ().extension () == ".vstpreset";
	ASSERT_EQ (files, factoryPresetCount ());
	for (size_t i = 0; i < factoryPresetCount (); ++i)
	{
		const FactoryPreset& preset = factoryPresets ()[i];
		FUID classId;
		// Each installed file is found by its table name; its component chunk must have the full
		// state size, match the controller's factory record byte for byte, and carry the processor
		// class ID.
		const std::vector<char> installed =
		    componentStateOf (fileBytes (fs::u8path (std::string (KV_PRESET_DIR) + "/" + preset.name + ".vstpreset")), classId);
		EXPECT_EQ (installed.size (), static_cast<size_t> (kStateSize)) << preset.name;
		EXPECT_EQ (installed, stateOf (controller->factoryRecord (preset))) << preset.name;
		EXPECT_EQ (classId, kProcessorUID) << preset.name;
	}
}

// A file the controller must refuse, with a fragment of text expected somewhere in the status
// message it leaves.
struct RefusedFile
{
	const char* name;
	std::vector<char> bytes;
	const char* reason;
};

std::vector<char> edgeFile (const char* name)
{
	// Edge files sit together under an "edge-" prefix; an empty result means the file was missing
	// or empty.
	const std::vector<char> bytes = fileBytes (fs::path (KV_PRESET_EDGE_DIR) / (std::string ("edge-") + name + ".vstpreset"));
	EXPECT_FALSE (bytes.empty ()) << name;
	return bytes;
}

std::vector<RefusedFile> refusedFiles ()
{
	// A well-formed preset under a foreign class ID: the default state is written, rewound to its
	// start, and stored with FUID (1, 2, 3, 4).
	auto otherClass = owned (new MemoryStream);
	auto state = owned (new MemoryStream);
	writePlugParams (state, PlugParams ());
	state->seek (0, IBStream::kIBSeekSet, nullptr);
	Vst::PresetFile::savePreset (otherClass, FUID (1, 2, 3, 4), state);
	const std::vector<char> whole = presetBytes (PlugParams ());
	// A fixed seed gives the same 700 noise bytes on every run.
	std::mt19937 random (21);
	std::vector<char> noise (700);
	for (char& byte : noise)
		byte = static_cast<char> (random ());
	// Several files share one reason, e.g. three broken layouts all report lying outside or
	// overlapping, so only that fragment is matched.
	return {
	    {"OtherClass", std::vector<char> (otherClass->getData (), otherClass->getData () + otherClass->getSize ()),
	     "another plug-in"},
	    {"Truncated", std::vector<char> (whole.begin (), whole.begin () + whole.size () / 2), "not a VST3 preset"},
	    {"RandomBytes", noise, "not a VST3 preset"},
	    // The preset fuzzer's hand-made seeds, each a factory preset with one part broken.
	    {"ListPastTheEnd", edgeFile ("list-past-end"), "not a VST3 preset"},
	    {"ChunkPastTheEnd", edgeFile ("chunk-past-end"), "lie outside it or overlap"},
	    {"ChunkBeforeTheFile", edgeFile ("chunk-before-the-file"), "lie outside it or overlap"},
	    {"OverlappingChunks", edgeFile ("overlapping-chunks"), "lie outside it or overlap"},
	    {"ComponentOf0Bytes", edgeFile ("component-0-bytes"), "cut short"},
	    {"ComponentOf259Bytes", edgeFile ("component-259-bytes"), "cut short"},
	    {"ComponentOf261Bytes", edgeFile ("component-261-bytes"), "longer than this plug-in's"},
	    {"ComponentOf10e9Bytes", edgeFile ("component-1e9-bytes"), "lie outside it or overlap"},
	    {"AnotherClassId", edgeFile ("another-class"), "another plug-in"},
	    {"ControllerWithoutComponent", edgeFile ("controller-without-component"), "holds no settings"},
	};
}

TEST_F (PresetController, RefusedFilesChangeNothingAndSayWhy)
{
	// Every value is moved off its start first, so a failed load that touched any parameter would
	// show in values (), and the history size is taken to prove no entry is added.
	controller->applyGesture (distinctRecord ());
	const std::vector<Vst::ParamValue> before = values ();
	const size_t entries = controller->getHistory ().size ();
	for (const RefusedFile& file : refusedFiles ())
	{
		const fs::path path = user.path / (std::string (file.name) + ".vstpreset");
		writeBytes (path, file.bytes);
		// Each file is written to the user folder and loaded directly by path, without a scan.
		EXPECT_FALSE (controller->loadPreset ({file.name, path.u8string (), -1})) << file.name;
		EXPECT_EQ (values (), before) << file.name;
		EXPECT_EQ (controller->getHistory ().size (), entries) << file.name;
		EXPECT_NE (controller->getPresetStatus ().message.find (file.reason), std::string::npos)
		    << file.name << ": " << controller->getPresetStatus ().message;
	}
}

TEST_F (PresetController, SaveThenLoadReproducesEveryValueAndConfirmsReplacing)
{
	controller->applyGesture (distinctRecord ());
	const std::vector<Vst::ParamValue> saved = values ();
	// Saving into an empty folder with replace off succeeds and marks the shown state unmodified.
	ASSERT_EQ (controller->savePreset ("My sound", false), PlugController::SaveResult::saved);
	EXPECT_FALSE (controller->isPresetModified ());
	const fs::path file = user.path / "My sound.vstpreset";
	FUID classId;
	// The file's component chunk must equal the controller's normalized record byte for byte and
	// name the processor class.
	EXPECT_EQ (componentStateOf (fileBytes (file), classId), stateOf (controller->normalizedRecord ()));
	EXPECT_EQ (classId, kProcessorUID);

	// In the menu when it opens next, and it loads back.
	controller->getPresetLibrary ().scan ();
	const auto& groups = controller->getPresetLibrary ().getGroups ();
	// Group 0 is the factory list, group 1 the user folder holding just the one saved file.
	ASSERT_EQ (groups.size (), 2u);
	ASSERT_EQ (groups[1].entries.size (), 1u);
	// Resetting to defaults marks the state modified; loading the saved entry restores every value
	// and clears the mark.
	controller->applyGesture (PlugParams ());
	EXPECT_TRUE (controller->isPresetModified ());
	ASSERT_TRUE (controller->loadPreset (groups[1].entries[0]));
	EXPECT_EQ (values (), saved);
	EXPECT_FALSE (controller->isPresetModified ());

	// The name is taken: nothing is written until the user says so.
	const std::vector<char> first = fileBytes (file);
	// Values change again first, so that the overwrite with replace on can be seen as different
	// bytes.
	controller->applyGesture (PlugParams ());
	EXPECT_EQ (controller->savePreset ("My sound", false), PlugController::SaveResult::exists);
	EXPECT_EQ (fileBytes (file), first);
	EXPECT_EQ (controller->savePreset ("My sound", true), PlugController::SaveResult::saved);
	EXPECT_NE (fileBytes (file), first);
}

// Where scripts/install.sh and install.cmd put the factory presets, and hosts look.
TEST (PresetFolders, AreWhereTheInstallScriptsPutPresetsTheUsersFirst)
{
#if defined(_WIN32)
	const std::vector<PresetFolder> folders = platformPresetFolders ();
	ASSERT_EQ (folders.size (), 2u);
	const std::string product = "\\VST3 Presets\\Korvel Soft\\kv QUILL";
	for (const PresetFolder& folder : folders)
	{
		ASSERT_GT (folder.path.size (), product.size ());
		EXPECT_EQ (folder.path.substr (folder.path.size () - product.size ()), product);
		// The known folders above it exist: Documents and ProgramData.
		EXPECT_TRUE (fs::is_directory (fs::u8path (folder.path.substr (0, folder.path.size () - product.size ()))));
	}
#else
	// Home-based folder first, then the two system ones; an empty home drops only the user's
	// folder.
	const std::vector<PresetFolder> folders = linuxPresetFolders ("/home/someone");
	ASSERT_EQ (folders.size (), 3u);
	EXPECT_EQ (folders[0].path, "/home/someone/.vst3/presets/Korvel Soft/kv QUILL");
	EXPECT_EQ (folders[1].path, "/usr/local/share/vst3/presets/Korvel Soft/kv QUILL");
	EXPECT_EQ (folders[2].path, "/usr/share/vst3/presets/Korvel Soft/kv QUILL");
	EXPECT_EQ (linuxPresetFolders ("").size (), 2u);  // no home: no folder of the user's
#endif
	// The Windows folders from the known folders Windows names, on any platform.
	const std::vector<PresetFolder> windows = windowsPresetFolders ("C:\\Users\\J\\Documents", "C:\\ProgramData");
	ASSERT_EQ (windows.size (), 2u);
	EXPECT_EQ (windows[0].path, "C:\\Users\\J\\Documents\\VST3 Presets\\Korvel Soft\\kv QUILL");
	EXPECT_EQ (windows[1].path, "C:\\ProgramData\\VST3 Presets\\Korvel Soft\\kv QUILL");
	EXPECT_EQ (windowsPresetFolders ("", "C:\\ProgramData").size (), 1u);  // no Documents: no folder of the user's
}

struct NameCase
{
	std::string typed;
	std::string file;
};

TEST (PresetNames, AreSafeOnEveryFileSystem)
{
	// Separators and colons become '-', leading and trailing spaces and dots go ("  .hidden. "
	// gives "hidden", ".." gives nothing), device names such as CON, nul.txt or com1 gain a
	// leading '_' while Console does not, and names are cut to kMaxNameBytes.
	const std::vector<NameCase> cases {
	    {"a/b", "a-b"},
	    {"a\\b", "a-b"},
	    {"C:drive", "C-drive"},
	    {"..", ""},
	    {"../../etc/passwd", "-..-etc-passwd"},
	    {"  .hidden. ", "hidden"},
	    {"what?*<>|\"", "what------"},
	    {"tab\there\n", "tab-here-"},
	    {"CON", "_CON"},
	    {"nul.txt", "_nul.txt"},
	    {"com1", "_com1"},
	    {"Console", "Console"},
	    {std::string (300, 'x'), std::string (kMaxNameBytes, 'x')},
	    {std::string (150, '\xC3') + "", ""},  // malformed UTF-8 is dropped
	};
	for (const NameCase& c : cases)
		EXPECT_EQ (safePresetName (c.typed), c.file) << c.typed;

	// A long name of two-byte letters is cut between letters.
	std::string accents;
	for (int i = 0; i < 300; ++i)
		accents += "\xC3\xA9";
	EXPECT_EQ (safePresetName (accents).size (), kMaxNameBytes);
}

// Each pair is written as one file and looked up as the other: the file system itself says
// whether the two names are one file (on Windows regardless of case, under Wine as well).
TEST (PresetNames, AreTheSameFileExactlyWhenTheFileSystemSaysSo)
{
	const std::vector<std::pair<std::string, std::string>> pairs {
	    {"Air", "Air"}, {"Air", "air"}, {"Air", "AIR"}, {"Warmth", "wARMTH"}, {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"},
	    {"Air", "Air2"}, {"Air", "Ai"}, {"Stra\xC3\x9F" "e", "STRASSE"},
	};
	ScratchFolder scratch;
	for (const auto& pair : pairs)
	{
		const fs::path written = scratch.path / fs::u8path (pair.first + ".vstpreset");
		// Each pair starts from an empty folder: the first name is written, the second looked up,
		// and the file removed before the next pair.
		writeBytes (written, {'x'});
		// The expected value comes from the file system at run time, so the sharp-s case passes
		// whether or not that file system folds it to SS.
		EXPECT_EQ (sameFileName (pair.first, pair.second),
		           fs::exists (scratch.path / fs::u8path (pair.second + ".vstpreset")))
		    << pair.first << " / " << pair.second;
		fs::remove (written);
	}
}

// Where the installers put the factory files, a save goes to a subfolder of its own, and a
// factory name in any case the file system takes for it is refused: the installed file stays.
TEST_F (PresetController, SavesNeverReplaceInstalledFactoryFiles)
{
	const fs::path installed = user.path / "Air.vstpreset";
	// Copies the installed Air preset into the user folder, as the installers put factory files
	// there.
	fs::copy_file (fs::u8path (std::string (KV_PRESET_DIR) + "/Air.vstpreset"), installed);
	const std::vector<char> factoryBytes = fileBytes (installed);
	controller->applyGesture (distinctRecord ());

	// " AIR. " cleans to "AIR"; each name is refused exactly when its cleaned form counts as a
	// factory name, yet in every case the installed bytes stay as they were.
	for (const std::string typed : {"Air", "air", " AIR. "})
	{
		const PlugController::SaveResult result = controller->savePreset (typed, true);
		EXPECT_EQ (result, isFactoryPresetName (safePresetName (typed)) ? PlugController::SaveResult::refused
		                                                                   : PlugController::SaveResult::saved)
		    << typed;
		EXPECT_EQ (fileBytes (installed), factoryBytes) << typed;
	}
	EXPECT_TRUE (isFactoryPresetName ("Air"));
	// Whether a lower-case name counts as the factory one follows the file system's case rule.
	EXPECT_EQ (isFactoryPresetName ("air"), sameFileName ("air", "Air"));

	ASSERT_EQ (controller->savePreset ("Mine", false), PlugController::SaveResult::saved);
	// With a factory file present, a new save lands in kSavedSubfolder rather than beside it, and
	// the status names that path.
	const fs::path saved = user.path / PresetLibrary::kSavedSubfolder / "Mine.vstpreset";
	EXPECT_TRUE (fs::exists (saved));
	EXPECT_FALSE (fs::exists (user.path / "Mine.vstpreset"));
	EXPECT_EQ (controller->getPresetStatus ().shown.entry.path, saved.u8string ());
	controller->getPresetLibrary ().scan ();
	bool listed = false;
	for (const PresetEntry& entry : controller->getPresetLibrary ().allEntries ())
		listed = listed || (entry.name == "Mine" && entry.path == saved.u8string ());
	EXPECT_TRUE (listed);
}

TEST_F (PresetController, TypedNamesStayInTheUserFolder)
{
	// The 300-character name is cut, separators are replaced, and ".." cleans to nothing and is
	// refused.
	for (const std::string typed : {std::string ("../escape"), std::string ("a/b\\c:d"), std::string (300, 'y'), std::string ("..")})
	{
		const auto result = controller->savePreset (typed, false);
		if (safePresetName (typed).empty ())
		{
			EXPECT_EQ (result, PlugController::SaveResult::refused) << typed;
			continue;
		}
		EXPECT_EQ (result, PlugController::SaveResult::saved) << typed;
		EXPECT_TRUE (fs::exists (user.path / fs::u8path (safePresetName (typed) + ".vstpreset"))) << typed;
	}
	size_t inFolder = 0;
	for (const auto& item : fs::directory_iterator (user.path))
		inFolder += item.is_regular_file ();
	// Three regular files, one for each name that survives cleaning, all directly in the user
	// folder; nothing is written to its parent.
	EXPECT_EQ (inFolder, 3u);
	EXPECT_FALSE (fs::exists (user.path.parent_path () / "escape.vstpreset"));
}

TEST_F (PresetController, ASaveStoppedBetweenWriteAndRenameLeavesTheOldFile)
{
	const std::string path = (user.path / "Kept.vstpreset").u8string ();
	std::string reason;
	// The earlier file holds the default record; the interrupted save tries to replace it with
	// distinctRecord.
	ASSERT_TRUE (writePresetFile (path, PlugParams (), reason));
	const std::vector<char> old = fileBytes (fs::u8path (path));
#if defined(_WIN32)
	// No fork here: the failure point stops the save as a crash would, before the rename.
	struct Stopped
	{
	};
	EXPECT_THROW (writePresetFile (path, distinctRecord (), reason, [] { throw Stopped (); }), Stopped);
#else
	// The child runs the save with a hook that kills it between write and rename; _exit is reached
	// only if the hook never fires, which the signal check then catches.
	const pid_t child = fork ();
	ASSERT_GE (child, 0);
	if (child == 0)
	{
		writePresetFile (path, distinctRecord (), reason, [] { raise (SIGKILL); });
		_exit (0);
	}
	int status = 0;
	ASSERT_EQ (waitpid (child, &status, 0), child);
	ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);
#endif
	// The target still holds the old bytes after the stop.
	EXPECT_EQ (fileBytes (fs::u8path (path)), old);
	// The complete new file waits under its temporary name, which the menu does not list.
	controller->getPresetLibrary ().scan ();
	ASSERT_EQ (controller->getPresetLibrary ().getGroups ().size (), 2u);
	// Only Kept is listed, and loading it gives the default record, its old contents.
	EXPECT_EQ (controller->getPresetLibrary ().getGroups ()[1].entries.size (), 1u);
	ASSERT_TRUE (controller->loadPreset (controller->getPresetLibrary ().getGroups ()[1].entries[0]));
	EXPECT_EQ (stateOf (controller->normalizedRecord ()), stateOf (PlugParams ()));
}

TEST_F (PresetController, MenuToleratesThousandsOfFilesBrokenFilesAndUnreadableFolders)
{
	const std::vector<char> bytes = presetBytes (PlugParams ());
	// 1500 files overflow the group: kMostPerGroup are listed and notListed counts the rest.
	for (int i = 0; i < 1500; ++i)
		writeBytes (user.path / ("Preset " + std::to_string (i) + ".vstpreset"), bytes);
	fs::create_directories (user.path / "Drums");
	writeBytes (user.path / "Drums" / "Snare.vstpreset", bytes);
	writeBytes (user.path / "Drums" / "Broken.vstpreset", {'n', 'o'});
	// This copy is not among the user group's entries: listed plus unlisted come to exactly the
	// 1500 numbered files.
	writeBytes (user.path / "Air.vstpreset", bytes);  // a factory preset's installed copy
	writeBytes (user.path / "notes.txt", {'x'});
	const fs::path notAFolder = user.path / "notes.txt";
	controller->getPresetLibrary ().setFolders (
	    {{user.path.u8string (), "Your presets"}, {(user.path / "missing").u8string (), "Gone"}, {notAFolder.u8string (), "File"}});
	controller->getPresetLibrary ().scan ();

	const auto& groups = controller->getPresetLibrary ().getGroups ();
	ASSERT_EQ (groups.size (), 3u);
	EXPECT_EQ (groups[0].entries.size (), factoryPresetCount ());
	EXPECT_EQ (groups[1].entries.size (), PresetLibrary::kMostPerGroup);
	EXPECT_EQ (groups[1].notListed, 1500u - PresetLibrary::kMostPerGroup);
	// A subfolder becomes its own group, headed by its folder's heading, " / " and the subfolder's
	// name.
	EXPECT_EQ (groups[2].heading, "Your presets / Drums");
	ASSERT_EQ (groups[2].entries.size (), 1u);  // Broken is read, found broken and left out
	EXPECT_TRUE (controller->loadPreset (groups[2].entries[0]));
}

} // namespace
} // namespace kv
