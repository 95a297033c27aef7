// Reading preset folders that others fill: huge folders (20 000 files), a huge file, link loops, deep trees,
// unreadable entries and a named pipe stay within the scan's limits; the library's worker never
// keeps the asking thread waiting and stops when asked.
#include "presets/factorypresets.h"
#include "presets/presetfile.h"
#include "presets/presetlibrary.h"
#include "presets/presetscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;
using Limits = PresetScanLimits;
using Clock = std::chrono::steady_clock;

// A folder far beyond a group's worth; Windows (Wine) creates files a hundred times slower.
#if defined(_WIN32)
constexpr int kHugeFolder = 2000;
#else
// A folder of this size holds far more than Limits::kMostPerGroup presets, so the per-group cap is
// what decides how many entries appear.
constexpr int kHugeFolder = 20000;
#endif

// Each test gets its own folder under the system temp directory; the tests write presets into it
// and scan it as one folder headed "Yours".
class PresetScanTest : public ::testing::Test
{
protected:
	PresetScanTest ()
	{
		std::random_device seed;
		// A random number in the name keeps parallel or repeated runs from sharing a folder.
		root = fs::temp_directory_path () / ("kv-scan-" + std::to_string (seed ()));
		fs::create_directories (root);
	}
	~PresetScanTest () override
	{
		std::error_code ignored;
		// The locked test removes every permission from "locked"; they are given back first so
		// remove_all can enter it and delete its file. The error_code forms keep the destructor
		// from throwing when that folder, or the whole root, is gone.
		fs::permissions (root / "locked", fs::perms::owner_all, ignored);
		fs::remove_all (root, ignored);
	}

	// Writes count copies of the same valid preset, named prefix plus index: with the default
	// prefix these are "Preset 0.vstpreset", "Preset 1.vstpreset" and so on.
	void writePresets (const fs::path& folder, int count, const std::string& prefix = "Preset ")
	{
		fs::create_directories (folder);
		for (int i = 0; i < count; ++i)
			std::ofstream (folder / (prefix + std::to_string (i) + ".vstpreset"), std::ios::binary)
			    .write (preset.data (), static_cast<std::streamsize> (preset.size ()));
	}

	// never stays false for the whole test, so the scan is never asked to stop and always runs to
	// its limits.
	PresetScan scan () const { return scanPresetFolders ({{root.u8string (), "Yours"}}, never); }

	// Total entries over all groups, used where the file budget, not one group's cap, sets the
	// count.
	static std::size_t listed (const PresetScan& result)
	{
		std::size_t count = 0;
		for (const PresetGroup& group : result.groups)
			count += group.entries.size ();
		return count;
	}

	fs::path root;
	const std::vector<char> preset = presetBytes (PlugParams ());
	const std::atomic<bool> never {false};
};

TEST_F (PresetScanTest, AHugeFolderReadsOnlyOneGroupsWorth)
{
	writePresets (root, kHugeFolder);
	const PresetScan result = scan ();
	ASSERT_EQ (result.groups.size (), 1u);
	EXPECT_EQ (result.groups[0].entries.size (), Limits::kMostPerGroup);
	// notListed counts the files past the cap, e.g. 20000 minus the cap.
	EXPECT_EQ (result.groups[0].notListed, kHugeFolder - Limits::kMostPerGroup);
	// filesRead equal to the cap shows the files past the cap were counted but never opened.
	EXPECT_EQ (result.filesRead, Limits::kMostPerGroup);
}

TEST_F (PresetScanTest, NoMoreFilesAreReadThanTheLimit)
{
	// Enough full folders to exceed the file budget by five groups' worth, so the scan must stop
	// partway through them.
	const int folders = static_cast<int> (Limits::kMostFilesRead / Limits::kMostPerGroup) + 5;
	for (int i = 0; i < folders; ++i)
		writePresets (root / ("Folder " + std::to_string (100 + i)), static_cast<int> (Limits::kMostPerGroup));
	const PresetScan result = scan ();
	EXPECT_EQ (result.filesRead, Limits::kMostFilesRead);
	EXPECT_EQ (listed (result), Limits::kMostFilesRead);
}

TEST_F (PresetScanTest, FilesTooLargeForAPresetAreNotRead)
{
	writePresets (root, 1);
	std::ofstream (root / "Huge.vstpreset", std::ios::binary).write (preset.data (), static_cast<std::streamsize> (preset.size ()));
	// resize_file pads the valid preset out to 10 MiB (10 << 20 bytes), keeping its header but
	// making it too big to read.
	fs::resize_file (root / "Huge.vstpreset", 10u << 20);
	const PresetScan result = scan ();
	ASSERT_EQ (result.groups.size (), 1u);
	ASSERT_EQ (result.groups[0].entries.size (), 1u);
	EXPECT_EQ (result.groups[0].entries[0].name, "Preset 0");
	// Only the small preset counts as read: the oversized file is passed over before it is opened.
	EXPECT_EQ (result.filesRead, 1u);
}

TEST_F (PresetScanTest, BrokenFilesAndFactoryNamesAreNotListed)
{
	writePresets (root, 1);
	std::ofstream (root / "Broken.vstpreset") << "no preset";
	writePresets (root, 1, factoryPresets ()[0].name);  // "<name>0.vstpreset" is a file of its own
	std::ofstream (root / (std::string (factoryPresets ()[0].name) + ".vstpreset"), std::ios::binary)
	    .write (preset.data (), static_cast<std::streamsize> (preset.size ()));
	const PresetScan result = scan ();
	ASSERT_EQ (result.groups.size (), 1u);
	std::set<std::string> names;
	for (const PresetEntry& entry : result.groups[0].entries)
		names.insert (entry.name);
	// The broken text file and the file named exactly like the first factory preset are dropped;
	// the name with a trailing "0" is kept, so the match is on the whole name.
	EXPECT_EQ (names, (std::set<std::string> {"Preset 0", std::string (factoryPresets ()[0].name) + "0"}));
}

#if !defined(_WIN32)
TEST_F (PresetScanTest, LinkLoopsAndDeepTreesListEachFolderOnceAndFourLevelsDown)
{
	fs::path deep = root;
	// Builds root/a/b/c/d/e with one preset at each level, so a group appears for every level the
	// scan reaches.
	for (const char* level : {"a", "b", "c", "d", "e"})
	{
		deep /= level;
		writePresets (deep, 1);
	}
	// Two loops (a link from a back to root, and one from c back to b) and a link to a folder that
	// does not exist.
	fs::create_directory_symlink (root, root / "a" / "back to the top");
	fs::create_directory_symlink (root / "a" / "b", root / "a" / "b" / "c" / "back to b");
	fs::create_directory_symlink (root / "nowhere", root / "dangling");
	const PresetScan result = scan ();
	std::vector<std::string> headings;
	for (const PresetGroup& group : result.groups)
		headings.push_back (group.heading);
	// No heading repeats, so neither loop is followed into folders already listed; e, five levels
	// below root, is absent, and the dangling link adds nothing.
	EXPECT_EQ (headings, (std::vector<std::string> {"Yours / a", "Yours / a / b", "Yours / a / b / c", "Yours / a / b / c / d"}));
}

TEST_F (PresetScanTest, UnreadableEntriesAndNamedPipesAreSkipped)
{
	writePresets (root / "open", 1);
	writePresets (root / "locked", 1);
	fs::permissions (root / "locked", fs::perms::none);
	// Opening a pipe waits for a writer: a scan that opened it would never end.
	ASSERT_EQ (::mkfifo ((root / "open" / "Pipe.vstpreset").c_str (), 0644), 0);
	const PresetScan result = scan ();
	ASSERT_FALSE (result.groups.empty ());
	// The last group is the open folder, listing its preset and not the pipe beside it.
	EXPECT_EQ (result.groups.back ().heading, "Yours / open");
	EXPECT_EQ (result.groups.back ().entries.size (), 1u);
	// Permissions do not stop root, so the locked folder is listed there.
	EXPECT_EQ (result.groups.size (), ::geteuid () == 0 ? 2u : 1u);
}
#endif

/** How long the asking thread waits on each call, and when the folders' presets arrive. */
TEST_F (PresetScanTest, TheLibraryNeverKeepsItsThreadWaiting)
{
	writePresets (root, kHugeFolder);
	// 20 small folders beside the huge top folder: with the factory group that makes 22 groups
	// once the scan is done.
	for (int i = 0; i < 20; ++i)
		writePresets (root / ("Folder " + std::to_string (i)), 50);
	PresetLibrary library;
	library.setFolders ({{root.u8string (), "Yours"}});

	Clock::duration longest {};
	// Keeps the longest single call of the asking thread, measured over startScan and every
	// collectScan.
	const auto timed = [&longest] (auto&& call) {
		const auto start = Clock::now ();
		call ();
		longest = std::max (longest, Clock::now () - start);
	};
	timed ([&] { library.startScan (); });
	EXPECT_TRUE (library.isScanning ());
	// While the worker runs, only the factory group is shown.
	ASSERT_EQ (library.getGroups ().size (), 1u);  // the factory presets, at once
	EXPECT_EQ (library.getGroups ()[0].entries.size (), factoryPresetCount ());

	const auto start = Clock::now ();
	bool collected = false;
	// Polls every 5 ms for up to two minutes; collectScan returns true once the worker's groups
	// have been taken over.
	while (!collected && Clock::now () - start < std::chrono::seconds (120))
	{
		timed ([&] { collected = library.collectScan (); });
		std::this_thread::sleep_for (std::chrono::milliseconds (5));
	}
	ASSERT_TRUE (collected);
	EXPECT_FALSE (library.isScanning ());
	EXPECT_EQ (library.getGroups ().size (), 22u);
	const double longestMs = std::chrono::duration<double, std::milli> (longest).count ();
	std::printf ("scan: folders read in %.0f ms; the asking thread waited at most %.3f ms a call\n",
	             std::chrono::duration<double, std::milli> (Clock::now () - start).count (), longestMs);
	// A host's UI thread must stay responsive: the calls never wait for the folders.
	EXPECT_LT (longestMs, 100.0);
}

TEST_F (PresetScanTest, StoppingAScanJoinsItsWorkerAndKeepsTheGroupsShown)
{
	writePresets (root, 2000);
	PresetLibrary library;
	library.setFolders ({{root.u8string (), "Yours"}});
	library.startScan ();
	// stopScan straight after startScan, while the 2000 files are still being read, must return
	// with the worker finished.
	library.stopScan ();
	EXPECT_FALSE (library.isScanning ());
	// A stopped scan leaves nothing to collect, and the groups stay as they were before it,
	// factory only.
	EXPECT_FALSE (library.collectScan ());
	EXPECT_EQ (library.getGroups ().size (), 1u);
	library.startScan ();  // a stopped library can scan again
	library.stopScan ();
}

} // namespace
} // namespace kv
