// Bad input: a clear message on stderr, a non-zero exit code, and no output file left behind,
// not even a temporary one.
#include "cli_test_support.h"

#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kvclitest {
namespace {

// Exit status the rows expect when an input, module or output cannot be read, loaded or written.
constexpr int kFailure = 1;
// Exit status the rows expect for command-line misuse: an unknown option or command, a malformed
// setting, a value out of range or a missing argument.
constexpr int kUsage = 2;

// One row of the parameterised table: the arguments given to the tool, the exit status it must
// give and text that must appear on stderr.
struct BadInputCase
{
	// Also used as the test's name by the lambda at the instantiation, so it must be unique and
	// hold only letters, digits and underscores.
	const char* name;
	// "@name" stands for that file in the scratch folder; "@no_factory_module" and
	// "@no_entry_module" for the fixture modules.
	std::vector<std::string> arguments;
	// Either kFailure or kUsage in every row.
	int exitCode;
	// Each part is searched for on its own, so their order in the message does not matter.
	std::vector<std::string> messageParts;
};

// Makes GoogleTest print only the row's name when it reports a failing parameter, instead of a
// dump of the struct's bytes.
void PrintTo (const BadInputCase& c, std::ostream* out)
{
	*out << c.name;
}

// Fixture for both the table's test and the TEST_F at the end; SetUp writes every file any row
// refers to, so each row can run on its own.
class BadInput : public ToolTest, public ::testing::WithParamInterface<BadInputCase>
{
protected:
	// All fixture files exist before the test snapshots the folder, so they count as "before" and
	// only what the tool creates or removes shows as a difference.
	void SetUp () override
	{
		// Runs first so that the scratch folder exists before anything is written into it.
		ToolTest::SetUp ();
		// 4000 frames of 16-bit stereo; its bytes are also the source of the cut and longer-header
		// variants below.
		writeWav (path ("stereo.wav"), musicLike (48000, 2, SF_FORMAT_PCM_16, 4000));
		writeWav (path ("three_channels.wav"), musicLike (48000, 3, SF_FORMAT_PCM_16, 4000));
		writeText ("text.wav", "This file is named like a WAV file but holds text.\n");
		// Cut off in the middle of its audio.
		std::vector<char> wav = readBytes ("stereo.wav");
		// Keeps the first half of the bytes, so the header stays whole while the audio data stops
		// partway through.
		writeBytes ("cut.wav", std::vector<char> (wav.begin (), wav.begin () + static_cast<long> (wav.size () / 2)));
		// A header promising more frames than follow: the audio chunk's length (at 40) doubled.
		std::vector<char> longer = wav;
		// The file keeps its size, so it ends after only half of the frames its header now
		// announces.
		putUint32 (longer, 40, 2 * uint32At (wav, 40));
		writeBytes ("more_frames.wav", longer);
		// A mono file of an odd number of frames whose header says stereo (channels at 22,
		// bytes per second at 28, block align at 32): the last frame lacks a sample.
		writeWav (path ("mono_odd.wav"), musicLike (48000, 1, SF_FORMAT_PCM_16, 4001));
		std::vector<char> stereoClaim = readBytes ("mono_odd.wav");
		// Only the low byte changes; the high byte of the mono count of 1 is already zero.
		stereoClaim[22] = 2;
		// The rate in bytes per second doubles for two channels, e.g. 48000 × 2 = 96000 becomes
		// 192000.
		putUint32 (stereoClaim, 28, 2 * uint32At (stereoClaim, 28));
		// Two 16-bit samples make a block of 4 bytes.
		stereoClaim[32] = 4;
		writeBytes ("more_channels.wav", stereoClaim);
		// Only the doctored copy stays in the folder as a fixture.
		std::filesystem::remove (path ("mono_odd.wav"));
		writeText ("text.vstpreset", "This file is named like a preset but holds text.\n");
		// A folder with a .wav name, used both as an input and as an output.
		std::filesystem::create_directory (path ("folder.wav"));
		// A .vst3 bundle folder with nothing inside it, so no module can be found there.
		std::filesystem::create_directory (path ("empty_bundle.vst3"));
		// The tool itself writes the valid preset the next two files are made from; ASSERT stops
		// SetUp if it fails, since both derived files would be meaningless.
		ASSERT_EQ (runTool ({"preset", "save", path ("good.vstpreset"), "Gain_MF2=6"}).exitCode, 0);
		// The same preset filed under another class identifier (32 hexadecimal digits at 8).
		std::vector<char> bytes = readBytes ("good.vstpreset");
		// Any first digit other than 'F' becomes 'F' and 'F' becomes '0', so the identifier is
		// certain to differ from the original.
		bytes[8] = bytes[8] == 'F' ? '0' : 'F';
		std::ofstream (path ("other_class.vstpreset"), std::ios::binary)
		    .write (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
		// Its component state's offset in the chunk list (after "List" and the count) negative.
		std::vector<char> before = readBytes ("good.vstpreset");
		// The eight bytes at offset 40 are read as the position in the file where the chunk list
		// begins.
		int64_t listAt = 0;
		std::memcpy (&listAt, before.data () + 40, sizeof listAt);
		// -2^61, an offset far before the start of the file, which the tool must refuse rather
		// than seek to.
		const int64_t negative = -(int64_t (1) << 61);
		std::memcpy (before.data () + listAt + 12, &negative, sizeof negative);
		writeBytes ("chunk_before_the_file.vstpreset", before);
	}

	// Writes the bytes as given, replacing any file of that name in the scratch folder.
	void writeBytes (const std::string& name, const std::vector<char>& bytes)
	{
		std::ofstream (path (name), std::ios::binary).write (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
	}

	// Reads four bytes at the given position in host byte order; memcpy avoids a misaligned read
	// through a cast pointer. The position plus four must lie within the vector.
	static uint32_t uint32At (const std::vector<char>& bytes, size_t at)
	{
		uint32_t value = 0;
		std::memcpy (&value, bytes.data () + at, sizeof value);
		return value;
	}

	// Counterpart of uint32At: overwrites four bytes in place in host byte order without changing
	// the vector's size.
	static void putUint32 (std::vector<char>& bytes, size_t at, uint32_t value)
	{
		std::memcpy (bytes.data () + at, &value, sizeof value);
	}

	// Turns the table's placeholders into real paths and passes every other argument unchanged,
	// e.g. "@out.wav" becomes path("out.wav") while "-o" stays "-o".
	std::vector<std::string> resolve (const std::vector<std::string>& arguments) const
	{
		std::vector<std::string> resolved;
		for (const auto& argument : arguments)
		{
			// The two module tokens are checked before the general '@' rule, which would otherwise
			// turn them into scratch-folder paths.
			if (argument == "@no_factory_module")
				resolved.push_back (moduleWithoutFactory ());
			else if (argument == "@no_entry_module")
				resolved.push_back (moduleWithoutEntry ());
			else if (!argument.empty () && argument[0] == '@')
				resolved.push_back (path (argument.substr (1)));
			else
				resolved.push_back (argument);
		}
		return resolved;
	}
};

// Snapshots the folder, runs the tool, then checks the exit code, the stderr prefix, each message
// part, and that the folder is unchanged.
TEST_P (BadInput, IsRefusedWithAMessageAndLeavesNoOutput)
{
	const BadInputCase& c = GetParam ();
	const auto before = folderContents ();
	const ToolRun run = runTool (resolve (c.arguments));
	EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
	// rfind from position 0 matches only at the start, so stderr must begin with the tool's name,
	// the unresolved command word such as "render" or "preset", and "error: ".
	EXPECT_EQ (run.err.rfind ("kvquill-host " + c.arguments.front () + ": error: ", 0), 0u) << run.err;
	for (const auto& part : c.messageParts)
		EXPECT_NE (run.err.find (part), std::string::npos) << "expected \"" << part << "\" in: " << run.err;
	// Comparing whole listings catches any new file, temporary ones included, as well as a fixture
	// the tool removed.
	EXPECT_EQ (folderContents (), before);
}

// The common front of most rows; render() puts it first, so the extra words follow the output
// name.
const std::vector<std::string> kRender {"render", "@stereo.wav", "-o", "@out.wav"};

// Taken by value so the list can be changed and returned, e.g. render({"--block", "0"}) gives
// render @stereo.wav -o @out.wav --block 0.
std::vector<std::string> render (std::vector<std::string> more)
{
	more.insert (more.begin (), kRender.begin (), kRender.end ());
	return more;
}

// Each row becomes its own test, named by the lambda after BadInputCase::name.
INSTANTIATE_TEST_SUITE_P (
    CommandLineHost, BadInput,
    ::testing::Values (
        // Input files.
        BadInputCase {"missing_input", {"render", "@missing.wav", "-o", "@out.wav"}, kFailure,
                      {"missing.wav", "No such file"}},
        BadInputCase {"input_is_text", {"render", "@text.wav", "-o", "@out.wav"}, kFailure,
                      {"text.wav is not an audio file"}},
        BadInputCase {"input_is_a_folder", {"render", "@folder.wav", "-o", "@out.wav"}, kFailure,
                      {"folder.wav"}},
        BadInputCase {"input_cut_short", {"render", "@cut.wav", "-o", "@out.wav"}, kFailure,
                      {"cut.wav ends early", "less audio than its header announces"}},
        BadInputCase {"header_promises_more_frames", {"render", "@more_frames.wav", "-o", "@out.wav"}, kFailure,
                      {"more_frames.wav ends early", "less audio than its header announces"}},
        BadInputCase {"header_promises_more_channels", {"render", "@more_channels.wav", "-o", "@out.wav"}, kFailure,
                      {"more_channels.wav ends early", "no whole number of frames of the 2 channels"}},
        BadInputCase {"three_channels", {"render", "@three_channels.wav", "-o", "@out.wav"}, kFailure,
                      {"has 3 channels", "2 (stereo)", "1 (mono"}},
        // Parameter settings.
        BadInputCase {"unknown_title", render ({"Gain_XX=3"}), kUsage,
                      {"unknown parameter \"Gain_XX\"", "Bypass", "Gain_MF2", "ChanStatus_HF"}},
        BadInputCase {"value_not_a_number", render ({"Gain_MF2=loud"}), kUsage,
                      {"Gain_MF2=loud", "\"loud\" is not a number", "in dB"}},
        BadInputCase {"value_with_other_units", render ({"Freq_MF2=1kOhm"}), kUsage, {"\"1kOhm\" is not a number", "in Hz"}},
        BadInputCase {"value_above_range", render ({"Gain_MF2=17"}), kUsage,
                      {"outside the range of Gain_MF2, -16 to 16 dB"}},
        BadInputCase {"value_below_range", render ({"Freq_HF=100"}), kUsage,
                      {"outside the range of Freq_HF, 500 to 18000 Hz"}},
        BadInputCase {"switch_text_unknown", render ({"Bypass=maybe"}), kUsage, {"value texts are Off, On"}},
        BadInputCase {"switch_value_outside_range", render ({"Bypass=2"}), kUsage, {"outside the range of Bypass"}},
        BadInputCase {"setting_without_title", render ({"=3"}), kUsage, {"expected Title=Value"}},
        BadInputCase {"unknown_listen_band", render ({"--listen", "MF5"}), kUsage,
                      {"--listen MF5", "LF, MF1, MF2, MF3, MF4 or HF"}},
        // Bundles and modules.
        BadInputCase {"missing_bundle", render ({"--bundle", "@missing.vst3"}), kFailure, {"does not exist"}},
        BadInputCase {"bundle_without_module", render ({"--bundle", "@empty_bundle.vst3"}), kFailure,
                      {"not a VST3 bundle", "x86_64-linux/empty_bundle.so"}},
        BadInputCase {"text_as_module", render ({"--bundle", "@text.wav"}), kFailure,
                      {"not a loadable VST3 module"}},
        BadInputCase {"module_without_factory", render ({"--bundle", "@no_factory_module"}), kFailure,
                      {"exports no GetPluginFactory"}},
        BadInputCase {"module_without_entry", render ({"--bundle", "@no_entry_module"}), kFailure,
                      {"entry function"}},
        // Presets.
        BadInputCase {"preset_chunk_before_the_file", {"preset", "load", "@chunk_before_the_file.vstpreset"}, kFailure,
                      {"chunk list points outside the file"}},
        BadInputCase {"preset_missing", render ({"--preset", "@missing.vstpreset"}), kFailure,
                      {"cannot read", "missing.vstpreset"}},
        BadInputCase {"preset_is_text", render ({"--preset", "@text.vstpreset"}), kFailure,
                      {"not a VST3 preset file"}},
        BadInputCase {"preset_of_another_plugin", render ({"--preset", "@other_class.vstpreset"}), kFailure,
                      {"belongs to another plug-in"}},
        BadInputCase {"preset_load_of_text", {"preset", "load", "@text.vstpreset"}, kFailure,
                      {"not a VST3 preset file"}},
        BadInputCase {"preset_save_with_bad_value", {"preset", "save", "@out.vstpreset", "Q_MF1=11"}, kUsage,
                      {"outside the range of Q_MF1, 1 to 10"}},
        BadInputCase {"preset_save_into_missing_folder", {"preset", "save", "@no/out.vstpreset"}, kFailure,
                      {"cannot write"}},
        // Options and outputs.
        BadInputCase {"unknown_option", render ({"--louder"}), kUsage, {"unknown option --louder"}},
        BadInputCase {"no_output", {"render", "@stereo.wav"}, kUsage, {"-o OUTPUT.wav"}},
        BadInputCase {"two_inputs", {"render", "@stereo.wav", "@stereo.wav", "-o", "@out.wav"}, kUsage,
                      {"one input file"}},
        BadInputCase {"block_of_zero", render ({"--block", "0"}), kUsage, {"--block 0"}},
        BadInputCase {"precision_16", render ({"--precision", "16"}), kUsage, {"32 or 64"}},
        BadInputCase {"rate_with_input_file", render ({"--rate", "96000"}), kUsage, {"test signal"}},
        BadInputCase {"output_in_missing_folder", {"render", "@stereo.wav", "-o", "@no/out.wav"}, kFailure,
                      {"cannot write"}},
        BadInputCase {"output_is_a_folder", {"render", "@stereo.wav", "-o", "@folder.wav"}, kFailure,
                      {"cannot write"}},
        BadInputCase {"response_beyond_nyquist", {"response", "-o", "@out.png", "--at", "30000"}, kUsage,
                      {"Nyquist"}},
        // The plot is complete before the CSV fails; neither may appear.
        BadInputCase {"response_csv_into_missing_folder", {"response", "-o", "@out.png", "--csv", "@no/out.csv"},
                      kFailure, {"cannot write"}},
        BadInputCase {"unknown_command", {"equalise", "@stereo.wav"}, kUsage, {"unknown command"}}),
    [] (const ::testing::TestParamInfo<BadInputCase>& info) { return std::string (info.param.name); });

// An output file that already exists must survive a failed render: the text preset makes the run
// fail, and out.wav must still hold its earlier text.
TEST_F (BadInput, FailedRenderKeepsAnEarlierOutputFile)
{
	// Written before the run, so any truncation or replacement by the failing render would show in
	// the comparison below.
	writeText ("out.wav", "an earlier render");
	const ToolRun run = runTool ({"render", path ("stereo.wav"), "-o", path ("out.wav"), "--preset", path ("text.vstpreset")});
	EXPECT_EQ (run.exitCode, kFailure);
	const std::vector<char> kept = readBytes ("out.wav");
	EXPECT_EQ (std::string (kept.begin (), kept.end ()), "an earlier render");
}

} // namespace
} // namespace kvclitest
