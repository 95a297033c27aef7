/*
 * Helpers for the command-line tests: runTool runs the host tool as a child process, with stdout
 * and stderr captured through temporary files, and adds the bundle under test when needed.
 * writeWav and readWav move Audio through libsndfile, while musicLike and impulse build input that
 * is the same on every call. gainDb and reportedGain turn either a rendered impulse response or
 * the tool's printed text into a gain in dB. ToolTest makes a fresh scratch folder in SetUp and
 * deletes it in TearDown, and path, folderContents, writeText and readBytes all work inside that
 * folder.
 */
#include "cli_test_support.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kvclitest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string readFile (const std::string& path)
{
	std::ifstream file (path, std::ios::binary);
	return {std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char> ()};
}

bool namesBundle (const std::vector<std::string>& arguments)
{
	return std::any_of (arguments.begin (), arguments.end (), [] (const std::string& a) {
		// rfind(prefix, 0) == 0 is a prefix test, so "--bundle=…" counts as naming a bundle.
		return a == "--bundle" || a.rfind ("--bundle=", 0) == 0;
	});
}

} // namespace

std::string bundlePath ()
{
	return KV_TEST_BUNDLE;
}

std::string moduleWithoutFactory ()
{
	return KV_NO_FACTORY_MODULE;
}

std::string moduleWithoutEntry ()
{
	return KV_NO_ENTRY_MODULE;
}

ToolRun runTool (std::vector<std::string> arguments)
{
	if (!arguments.empty () && arguments.front () != "info" && !namesBundle (arguments))
		arguments.insert (arguments.end (), {"--bundle", bundlePath ()});

	// mkstemp overwrites the XXXXXX in place, so these arrays then hold the paths that are read
	// and unlinked below.
	char outTemplate[] = "/tmp/kvcli-out-XXXXXX";
	char errTemplate[] = "/tmp/kvcli-err-XXXXXX";
	const int outFile = mkstemp (outTemplate);
	const int errFile = mkstemp (errTemplate);
	// argv[0] is the tool's path. The other pointers point into arguments, which lives until after
	// execv, and the list ends with nullptr as execv requires.
	std::vector<char*> argv {const_cast<char*> (KV_HOST_TOOL)};
	for (auto& argument : arguments)
		argv.push_back (argument.data ());
	argv.push_back (nullptr);

	const pid_t child = fork ();
	if (child == 0)
	{
		// The child's stdout and stderr go to the temporary files before the tool starts.
		dup2 (outFile, STDOUT_FILENO);
		dup2 (errFile, STDERR_FILENO);
		execv (KV_HOST_TOOL, argv.data ());
		// Reached only if execv fails. _exit leaves without running the test process's exit
		// handlers, and the run reports code 127.
		_exit (127);
	}
	int status = 0;
	waitpid (child, &status, 0);
	close (outFile);
	close (errFile);
	// A child ended by a signal reports exit code -1.
	ToolRun run {WIFEXITED (status) ? WEXITSTATUS (status) : -1, readFile (outTemplate), readFile (errTemplate)};
	unlink (outTemplate);
	unlink (errTemplate);
	return run;
}

void writeWav (const std::string& path, const Audio& audio)
{
	SF_INFO info {};
	info.samplerate = audio.sampleRate;
	info.channels = audio.channels;
	// A WAV container with the Audio's sample subformat.
	info.format = SF_FORMAT_WAV | audio.format;
	SNDFILE* file = sf_open (path.c_str (), SFM_WRITE, &info);
	ASSERT_NE (file, nullptr) << path << ": " << sf_strerror (nullptr);
	EXPECT_EQ (sf_writef_double (file, audio.samples.data (), audio.frames ()), audio.frames ());
	sf_close (file);
}

Audio readWav (const std::string& path)
{
	SF_INFO info {};
	SNDFILE* file = sf_open (path.c_str (), SFM_READ, &info);
	Audio audio;
	EXPECT_NE (file, nullptr) << path << ": " << sf_strerror (nullptr);
	if (!file)
		return audio;
	audio.sampleRate = info.samplerate;
	audio.channels = info.channels;
	// SUBMASK keeps only the sample format, so it compares with codes such as SF_FORMAT_PCM_16.
	audio.format = info.format & SF_FORMAT_SUBMASK;
	audio.samples.resize (static_cast<size_t> (info.frames * info.channels));
	EXPECT_EQ (sf_readf_double (file, audio.samples.data (), info.frames), info.frames);
	sf_close (file);
	return audio;
}

Audio musicLike (int sampleRate, int channels, int format, int64_t frames)
{
	Audio audio {sampleRate, channels, format, {}};
	// A fixed seed, so every call yields the same samples.
	uint32_t random = 12345;
	for (int64_t i = 0; i < frames; ++i)
	{
		const double t = static_cast<double> (i) / sampleRate;
		for (int c = 0; c < channels; ++c)
		{
			random = random * 1664525u + 1013904223u;
			// The top 24 bits over 2^24 give a value in [0, 1), which becomes noise within ±0.05.
			// With partials summing to at most 0.8, the peak stays at or below 0.85.
			const double noise = (static_cast<double> (random >> 8) / 16777216.0 - 0.5) * 0.1;
			// Channel c's low partial is at 110 + 20c Hz, so stereo channels differ.
			const double partials = 0.45 * std::sin (2.0 * kPi * (110.0 + 20.0 * c) * t) +
			                        0.25 * std::sin (2.0 * kPi * 1250.0 * t) + 0.1 * std::sin (2.0 * kPi * 9000.0 * t);
			audio.samples.push_back (partials + noise);
		}
	}
	return audio;
}

Audio impulse (int sampleRate, int64_t frames)
{
	Audio audio {sampleRate, 2, SF_FORMAT_FLOAT, std::vector<double> (static_cast<size_t> (frames) * 2, 0.0)};
	// Frame 0 is 1.0 on both channels.
	audio.samples[0] = audio.samples[1] = 1.0;
	return audio;
}

double gainDb (const Audio& response, double frequency)
{
	std::complex<double> sum;
	// For example, 1 kHz at 48 kHz gives ω = 2π/48 radians per sample.
	const double omega = 2.0 * kPi * frequency / response.sampleRate;
	for (int64_t n = 0; n < response.frames (); ++n)
		sum += response.sample (n, 0) * std::polar (1.0, -omega * static_cast<double> (n));
	return 20.0 * std::log10 (std::abs (sum));
}

double reportedGain (const std::string& out, const std::string& frequency)
{
	const std::string label = "gain at " + frequency + " Hz:";
	const auto at = out.find (label);
	if (at == std::string::npos)
		return std::nan ("");
	// strtod skips the space after the colon. A label with no number after it gives 0.
	return std::strtod (out.c_str () + at + label.size (), nullptr);
}

void ToolTest::SetUp ()
{
	char folderTemplate[] = "/tmp/kvcli-test-XXXXXX";
	// mkdtemp fills in the template, which then becomes this test's folder.
	ASSERT_NE (mkdtemp (folderTemplate), nullptr);
	folder = folderTemplate;
}

void ToolTest::TearDown ()
{
	std::filesystem::remove_all (folder);
}

std::vector<std::string> ToolTest::folderContents () const
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator (folder))
		names.push_back (entry.path ().filename ().string ());
	// Sorted, because directory order is unspecified.
	std::sort (names.begin (), names.end ());
	return names;
}

void ToolTest::writeText (const std::string& name, const std::string& text) const
{
	std::ofstream (path (name), std::ios::binary) << text;
}

std::vector<char> ToolTest::readBytes (const std::string& name) const
{
	const std::string text = readFile (path (name));
	return {text.begin (), text.end ()};
}

} // namespace kvclitest
