// The factory presets: the build saves one .vstpreset per entry of the preset table; each loads
// into the processor and the controller and measures as the table says.
#include "cli_test_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace kvclitest {
namespace {

// One expected reading: the frequency kept as the table's text, so that it can be passed to --at
// and to reportedGain unchanged, and the gain in dB expected there.
struct Measure
{
	std::string frequency;
	double gainDb;
};

// One table entry; its name is also the preset file's base name.
struct FactoryPreset
{
	std::string name;
	std::vector<std::string> settings;
	std::vector<Measure> measures;
};

// Shows the preset's name in GoogleTest's failure messages.
void PrintTo (const FactoryPreset& preset, std::ostream* out)
{
	*out << preset.name;
}

// "[name]", then setting lines ("Title=Value ...") and one "measures: Hz=dB ..." line.
std::vector<FactoryPreset> readPresetTable ()
{
	std::vector<FactoryPreset> presets;
	std::ifstream table (KV_PRESET_TABLE);
	std::string line;
	// Blank lines and lines whose first word starts with '#' are skipped; the first word decides
	// what kind of line it is.
	while (std::getline (table, line))
	{
		std::istringstream words (line);
		std::string word;
		if (!(words >> word) || word[0] == '#')
			continue;
		if (word.front () == '[')
		{
			// The name is everything between the first '[' and the last ']', so it may contain
			// spaces.
			const size_t open = line.find ('['), close = line.rfind (']');
			presets.push_back ({line.substr (open + 1, close - open - 1), {}, {}});
		}
		else if (presets.empty ())
			ADD_FAILURE () << "settings before the first preset: " << line;
		else if (word == "measures:")
		{
			while (words >> word)
			{
				const size_t equals = word.find ('=');
				// Each "Hz=dB" word is split at its first '='; stod throws if the dB part is not a
				// number.
				presets.back ().measures.push_back ({word.substr (0, equals), std::stod (word.substr (equals + 1))});
			}
		}
		else
		{
			// The first word was already consumed by the checks above, so it is stored before the
			// loop reads the rest of the line.
			do
				presets.back ().settings.push_back (word);
			while (words >> word);
		}
	}
	return presets;
}

std::string presetFile (const std::string& name)
{
	return std::string (KV_PRESET_DIR) + "/" + name + ".vstpreset";
}

TEST (FactoryPresets, TableHoldsEightToTwelvePresetsEachWithMeasures)
{
	const auto presets = readPresetTable ();
	EXPECT_GE (presets.size (), 8u);
	EXPECT_LE (presets.size (), 12u);
	for (const auto& preset : presets)
		EXPECT_FALSE (preset.measures.empty ()) << preset.name;
}

// Sorting both lists makes directory_iterator's order irrelevant; any extra or missing file fails
// the comparison.
TEST (FactoryPresets, FolderHoldsExactlyTheTablesPresets)
{
	std::vector<std::string> expected;
	for (const auto& preset : readPresetTable ())
		expected.push_back (preset.name + ".vstpreset");
	std::vector<std::string> found;
	for (const auto& entry : std::filesystem::directory_iterator (KV_PRESET_DIR))
		found.push_back (entry.path ().filename ().string ());
	std::sort (expected.begin (), expected.end ());
	std::sort (found.begin (), found.end ());
	EXPECT_EQ (found, expected);
}

class FactoryPresetFile : public ::testing::TestWithParam<FactoryPreset>
{
};

TEST_P (FactoryPresetFile, MeasuresAsTheTableSays)
{
	const FactoryPreset& preset = GetParam ();
	std::string frequencies;
	for (const auto& measure : preset.measures)
		frequencies += (frequencies.empty () ? "" : ",") + measure.frequency;
	// The plot goes to /dev/null because only the printed gains are checked; all frequencies are
	// measured in one run.
	const ToolRun run = runTool ({"response", "-o", "/dev/null", "--rate", "48000", "--preset", presetFile (preset.name), "--at", frequencies});
	ASSERT_EQ (run.exitCode, 0) << run.err;
	for (const auto& measure : preset.measures)
		EXPECT_NEAR (reportedGain (run.out, measure.frequency), measure.gainDb, 0.01) << "at " << measure.frequency << " Hz\n" << run.out;
}

TEST_P (FactoryPresetFile, ControllerShowsTheTablesSettings)
{
	const FactoryPreset& preset = GetParam ();
	const ToolRun run = runTool ({"preset", "load", presetFile (preset.name)});
	ASSERT_EQ (run.exitCode, 0) << run.err;
	for (const auto& setting : preset.settings)
	{
		const size_t equals = setting.find ('=');
		const std::string title = setting.substr (0, equals);
		const std::string value = setting.substr (equals + 1);
		std::smatch shown;
		// Finds the controller's row for the title: a line starting with a number, then the title,
		// capturing the last word on the line as the shown value.
		ASSERT_TRUE (std::regex_search (run.out, shown, std::regex (R"(\n\s*\d+\s+)" + title + R"(\s.*\s(\S+)\n)")))
		    << title << " missing\n" << run.out;
		char* end = nullptr;
		const double number = std::strtod (value.c_str (), &end);
		// When strtod consumes the whole text the value is numeric and is compared within the
		// larger of 0.051 and 0.2 percent, e.g. 1000 allows 2.0 and 6 allows 0.051; otherwise the
		// shown text must match exactly, such as "Off".
		if (*end == '\0')
			EXPECT_NEAR (std::stod (shown[1].str ()), number, std::max (0.051, std::fabs (number) * 0.002)) << title;
		else
			EXPECT_EQ (shown[1].str (), value) << title;
	}
}

INSTANTIATE_TEST_SUITE_P (
    Table, FactoryPresetFile, ::testing::ValuesIn (readPresetTable ()),
    [] (const ::testing::TestParamInfo<FactoryPreset>& info) {
	    // Test names may hold only letters, digits and underscores, so every other character
	    // becomes '_', e.g. a space.
	    std::string name;
	    for (char c : info.param.name)
		    name += std::isalnum (static_cast<unsigned char> (c)) ? c : '_';
	    return name;
    });

} // namespace
} // namespace kvclitest
