// moduleinfo: the bundle's moduleinfo.json written on demand, as the build writes it; mistakes
// leave no file behind.
#include "cli_test_support.h"

#include <fstream>
#include <sstream>

namespace kvclitest {
namespace {

// Reads the whole file in binary mode, so the comparison below is byte-exact.
std::string readText (const std::string& path)
{
	std::ifstream file (path, std::ios::binary);
	std::ostringstream text;
	text << file.rdbuf ();
	return text.str ();
}

class ModuleInfo : public ToolTest
{
};

TEST_F (ModuleInfo, WritesWhatTheBuildPutIntoTheBundle)
{
	// The project's version is passed so the written file can equal the one the build put into the
	// bundle.
	const ToolRun run = runTool ({"moduleinfo", bundlePath (), "-o", path ("moduleinfo.json"), "--version", KV_PROJECT_VERSION});
	ASSERT_EQ (run.exitCode, 0) << run.err;
	const std::string shipped = readText (bundlePath () + "/Contents/Resources/moduleinfo.json");
	// Rules out both files being empty and comparing equal.
	EXPECT_FALSE (shipped.empty ());
	EXPECT_EQ (readText (path ("moduleinfo.json")), shipped);
}

TEST_F (ModuleInfo, MistakesLeaveNoFile)
{
	// Each case must fail with its exit code and message and leave the scratch folder empty.
	const struct
	{
		std::vector<std::string> arguments;
		int exitCode;
		const char* message;
	} cases[] = {
	    {{"moduleinfo", bundlePath (), "-o", path ("out.json")}, 2, "--version"},
	    {{"moduleinfo", bundlePath (), "--version", "1.0.0"}, 2, "-o FILE"},
	    {{"moduleinfo", path ("missing.vst3"), "-o", path ("out.json"), "--version", "1.0.0"}, 1, "does not exist"},
	    {{"moduleinfo", moduleWithoutFactory (), "-o", path ("out.json"), "--version", "1.0.0"}, 1, ""},
	};
	// An empty message is found in any stderr, so the last case checks only the exit code and the
	// folder.
	for (const auto& c : cases)
	{
		const ToolRun run = runTool (c.arguments);
		EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
		EXPECT_NE (run.err.find (c.message), std::string::npos) << run.err;
		EXPECT_TRUE (folderContents ().empty ());
	}
}

} // namespace
} // namespace kvclitest
