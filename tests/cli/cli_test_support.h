// Running the built kvquill-host against the built bundle, and the WAV files the tests feed it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvclitest {

struct ToolRun
{
	int exitCode;
	std::string out;
	std::string err;
};

/** Runs kvquill-host with the arguments; the bundle under test is added as --bundle unless
    the arguments name one or the command is info. */
ToolRun runTool (std::vector<std::string> arguments);

/** Paths of the fixture modules and the bundle under test. */
std::string bundlePath ();
std::string moduleWithoutFactory ();
std::string moduleWithoutEntry ();

struct Audio
{
	int sampleRate = 48000;
	int channels = 2;
	int format = 0;  // libsndfile sample format code (SF_FORMAT_PCM_16, ...)
	std::vector<double> samples;  // interleaved

	int64_t frames () const { return static_cast<int64_t> (samples.size ()) / channels; }
	double sample (int64_t frame, int channel) const { return samples[static_cast<size_t> (frame * channels + channel)]; }
};

/** Writes a WAV file; fails the test when it cannot. */
void writeWav (const std::string& path, const Audio& audio);
/** Reads an audio file as it is stored (doubles carry every sample of these formats exactly). */
Audio readWav (const std::string& path);
/** Music-like test content: a few partials and noise, up to about -1 dBFS, the same every time. */
Audio musicLike (int sampleRate, int channels, int format, int64_t frames);
/** A unit impulse at frame 0 followed by silence, in 32-bit float. */
Audio impulse (int sampleRate, int64_t frames);

/** Gain in dB of channel 0 of an impulse response at a frequency (its Fourier transform). */
double gainDb (const Audio& response, double frequency);

/** The number after "gain at <frequency> Hz:" in a response command's output; NaN if missing. */
double reportedGain (const std::string& out, const std::string& frequency);

/** A scratch folder per test, removed afterwards. */
class ToolTest : public ::testing::Test
{
protected:
	void SetUp () override;
	void TearDown () override;

	std::string path (const std::string& name) const { return folder + "/" + name; }
	/** The names in the scratch folder, sorted. */
	std::vector<std::string> folderContents () const;
	void writeText (const std::string& name, const std::string& text) const;
	std::vector<char> readBytes (const std::string& name) const;

	std::string folder;
};

} // namespace kvclitest
