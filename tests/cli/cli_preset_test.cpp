// Presets: .vstpreset files saved with settings and loaded again, for render and for DAWs.
#include "cli_test_support.h"

#include <sndfile.h>

#include <regex>

namespace kvclitest {
namespace {

// Shared settings that change more than one band as well as the output level.
const std::vector<std::string> kSettings {"Gain_MF2=6", "Freq_MF2=1000", "Q_MF2=2", "Level=-3", "Gain_HF=-4"};

class Preset : public ToolTest
{
protected:
	void SetUp () override
	{
		ToolTest::SetUp ();
		writeWav (path ("input.wav"), musicLike (48000, 2, SF_FORMAT_FLOAT, 12000));
	}

	// Runs "preset save" with a file in the scratch folder and the given settings.
	ToolRun savePreset (const std::string& name, const std::vector<std::string>& settings)
	{
		std::vector<std::string> arguments {"preset", "save", path (name)};
		arguments.insert (arguments.end (), settings.begin (), settings.end ());
		return runTool (arguments);
	}

	// Options follow the output name; a failed render is reported but the file is still read back.
	Audio render (const std::string& output, std::vector<std::string> options)
	{
		options.insert (options.begin (), {"render", path ("input.wav"), "-o", path (output)});
		const ToolRun run = runTool (options);
		EXPECT_EQ (run.exitCode, 0) << run.err;
		return readWav (path (output));
	}
};

TEST_F (Preset, LoadedPresetRendersLikeItsSettings)
{
	ASSERT_EQ (savePreset ("eq.vstpreset", kSettings).exitCode, 0);
	const Audio fromSettings = render ("settings.wav", kSettings);
	const Audio fromPreset = render ("preset.wav", {"--preset", path ("eq.vstpreset")});
	const Audio flat = render ("flat.wav", {});
	// Exact sample equality: loading the preset must give the same output as giving its settings
	// on the command line.
	EXPECT_EQ (fromPreset.samples, fromSettings.samples);
	// Shows that the settings change the sound at all, so the equality above means something.
	EXPECT_NE (fromPreset.samples, flat.samples);
}

TEST_F (Preset, SettingsGivenWithAPresetOverrideIt)
{
	ASSERT_EQ (savePreset ("eq.vstpreset", kSettings).exitCode, 0);
	// The later Gain_MF2=-5 must override the preset's 6; the comparison render passes the
	// settings with -5 after 6.
	const Audio overridden = render ("overridden.wav", {"--preset", path ("eq.vstpreset"), "Gain_MF2=-5"});
	std::vector<std::string> combined = kSettings;
	combined.push_back ("Gain_MF2=-5");
	EXPECT_EQ (overridden.samples, render ("combined.wav", combined).samples);
}

TEST_F (Preset, LoadShowsTheValuesThePresetSets)
{
	ASSERT_EQ (savePreset ("eq.vstpreset", kSettings).exitCode, 0);
	const ToolRun run = runTool ({"preset", "load", path ("eq.vstpreset")});
	ASSERT_EQ (run.exitCode, 0) << run.err;
	const struct
	{
		const char* title;
		const char* text;
	} expected[] = {{"Gain_MF2", "6.0"}, {"Freq_MF2", "1000"}, {"Q_MF2", "2.00"}, {"Level", "-3.0"},
	                {"Gain_HF", "-4.0"}, {"Gain_MF1", "0.0"},  {"Bypass", "Off"}};
	for (const auto& row : expected)
	{
		// A row starts with a number and the title; the expected text must be the last word on the
		// line.
		const std::regex line (std::string (R"(\n\s*\d+\s+)") + row.title + R"(\s.*\s)" + row.text + "\n");
		EXPECT_TRUE (std::regex_search (run.out, line)) << row.title << " should show " << row.text << "\n" << run.out;
	}
}

TEST_F (Preset, FileIsFiledUnderTheProcessorClass)
{
	ASSERT_EQ (savePreset ("eq.vstpreset", kSettings).exitCode, 0);
	const std::vector<char> bytes = readBytes ("eq.vstpreset");
	ASSERT_GT (bytes.size (), 48u);
	EXPECT_EQ (std::string (bytes.begin (), bytes.begin () + 4), "VST3");

	// The class identifier, as 32 hexadecimal characters after the header and version.
	const ToolRun info = runTool ({"info", bundlePath ()});
	std::smatch processorClass;
	// Takes the class listed as [0] by info and captures its 32 hexadecimal digits inside braces.
	ASSERT_TRUE (std::regex_search (info.out, processorClass, std::regex (R"(\[0\] .*\{([0-9A-F]{32})\})"))) << info.out;
	// Bytes 8 to 39 of the preset hold the class identifier as text.
	EXPECT_EQ (std::string (bytes.begin () + 8, bytes.begin () + 40), processorClass[1].str ());
}

} // namespace
} // namespace kvclitest
