// Counted module initialisation and where the module looks for its editor resources.
#include "public.sdk/source/main/moduleinit.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/bundlesupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Log of callback runs in order: 1 and 2 from the initialisers, -1 from the terminator; the test
// compares it with exact sequences.
std::vector<int> calls;

// Registered out of priority order on purpose.
Steinberg::ModuleInitializer late ([] { calls.push_back (2); }, 900);
// Priority 100 runs before 900 although it is registered second, which the expected {1, 2} checks.
Steinberg::ModuleInitializer early ([] { calls.push_back (1); }, 100);
Steinberg::ModuleTerminator terminator ([] { calls.push_back (-1); });

TEST (ModuleInit, CountedEntryRunsInitialisersOnceInPriorityOrder)
{
	calls.clear ();
	EXPECT_TRUE (Steinberg::enterModule ());
	// Only the first of two nested entries runs the initialisers; the second just raises the count
	// to 2.
	EXPECT_TRUE (Steinberg::enterModule ());
	EXPECT_EQ (calls, (std::vector<int> {1, 2}));
	// Leaving one of two entries runs no terminator, so the log keeps its two items.
	EXPECT_TRUE (Steinberg::exitModule ());
	EXPECT_EQ (calls.size (), 2u);
	EXPECT_TRUE (Steinberg::exitModule ());
	EXPECT_EQ (calls, (std::vector<int> {1, 2, -1}));
	// Exiting at count zero runs nothing, so the log stays at three items.
	EXPECT_FALSE (Steinberg::exitModule ());  // without a matching entry
	EXPECT_EQ (calls.size (), 3u);
	// The failed exit leaves the count usable: the next entry initialises again.
	EXPECT_TRUE (Steinberg::enterModule ());
	// The three earlier items plus both initialisers again make 5.
	EXPECT_EQ (calls.size (), 5u);
	EXPECT_TRUE (Steinberg::exitModule ());
}

TEST (ResourcePath, TwoFoldersAboveTheModuleFile)
{
	struct Case
	{
		std::string module;
		char separator;
		std::optional<std::string> expected;
	};
	const std::string longFolder = "\\\\?\\C:\\" + std::string (300, 'x') + "\\KV_QUILL.vst3";
	const Case cases[] = {
	    {"X:\\Plugins\\KV_QUILL.vst3\\Contents\\x86_64-win\\KV_QUILL.vst3", '\\',
	     "X:\\Plugins\\KV_QUILL.vst3\\Contents\\Resources"},
	    {"/usr/lib/vst3/KV_QUILL.vst3/Contents/x86_64-linux/KV_QUILL.so", '/',
	     "/usr/lib/vst3/KV_QUILL.vst3/Contents/Resources"},
	    {longFolder + "\\Contents\\x86_64-win\\KV_QUILL.vst3", '\\', longFolder + "\\Contents\\Resources"},
	    {"x86_64-win\\KV_QUILL.vst3", '\\', std::nullopt},
	    {"KV_QUILL.vst3", '\\', std::nullopt},
	};
	for (const auto& c : cases)
		EXPECT_EQ (VSTGUI::resourcePathForModule (c.module, c.separator), c.expected) << c.module;
}

TEST (ResourcePath, TheToolkitAddsTheFinalSeparator)
{
#if defined(_WIN32)
	const std::string folder = "X:\\Plugins\\KV_QUILL.vst3\\Contents\\Resources";
	const char separator = '\\';
#else
	const std::string folder = "/opt/KV_QUILL.vst3/Contents/Resources";
	const char separator = '/';
#endif
	// The platform factory's base path is process-wide, so it is saved here and put back at the
	// end.
	const std::string saved = VSTGUI::getPlatformFactory ().getResourceBasePath ();
	VSTGUI::getPlatformFactory ().setResourceBasePath (folder);
	// Set without a trailing separator, one is appended; set with one, it is not doubled.
	EXPECT_EQ (VSTGUI::getPlatformFactory ().getResourceBasePath (), folder + separator);
	VSTGUI::getPlatformFactory ().setResourceBasePath (folder + separator);
	EXPECT_EQ (VSTGUI::getPlatformFactory ().getResourceBasePath (), folder + separator);
	VSTGUI::getPlatformFactory ().setResourceBasePath (saved);
}

} // namespace
