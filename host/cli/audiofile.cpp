/*
 * Wraps libsndfile to read any format it opens as interleaved doubles and to write WAV, and maps
 * format names to subformat codes. Before any audio is read, the reader checks that the file
 * exists and that libsndfile's log shows no short or ragged audio chunk. During reads it checks
 * that the frames delivered reach the count in the header. The writer counts out-of-range samples
 * for integer formats, and close turns a failing sf_close into an error. The destructor closes the
 * file only if close has not.
 */
#include "audiofile.h"

#include "commanderror.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace kvhost {

namespace {

struct NamedFormat
{
	const char* name;
	int format;
};

constexpr NamedFormat kNamedFormats[] = {
    {"pcm16", SF_FORMAT_PCM_16}, {"pcm24", SF_FORMAT_PCM_24}, {"pcm32", SF_FORMAT_PCM_32},
    {"float", SF_FORMAT_FLOAT},  {"double", SF_FORMAT_DOUBLE},
};

bool isIntegerFormat (int format)
{
	// Every code other than the two floating-point ones counts as integer, including codes that
	// are not in the table.
	return format != SF_FORMAT_FLOAT && format != SF_FORMAT_DOUBLE;
}

/** The number after "name :" at the start of a line of libsndfile's log, or -1. */
long long loggedNumber (const std::string& line, const std::string& name)
{
	const std::string::size_type colon = line.find (':');
	if (colon == std::string::npos)
		return -1;
	std::string key = line.substr (0, colon);
	// Trims one space per pass, from the back first, so "  Block Align " becomes "Block Align".
	while (!key.empty () && (key.back () == ' ' || key.front () == ' '))
		key = key.back () == ' ' ? key.substr (0, key.size () - 1) : key.substr (1);
	if (key != name)
		return -1;
	try
	{
		// stoll skips leading blanks and stops at the first non-digit, so " 4 bytes" gives 4; when
		// no number follows, it throws and the result is -1.
		return std::stoll (line.substr (colon + 1));
	}
	catch (const std::exception&)
	{
		return -1;
	}
}

/** Why the file holds less audio than its header announces, or nothing. libsndfile reads such a
    file as far as it goes and only notes it in its log: an audio chunk (WAV "data", AIFF "SSND")
    shorter than its header says gets "(should be N)"; a WAV audio chunk that is no whole number
    of frames (the header promises more channels than there are samples) drops the last part. */
std::string incompleteAudio (SNDFILE* file, int channels)
{
	char log[8192] = {};
	sf_command (file, SFC_GET_LOG_INFO, log, sizeof log);
	std::istringstream lines (log);
	std::string line;
	long long blockAlign = -1;
	long long dataBytes = -1;
	while (std::getline (lines, line))
	{
		// A "data" line that carries "(should be" returns here, before the data-size check below
		// could read it.
		if ((line.rfind ("data", 0) == 0 || line.rfind ("SSND", 0) == 0) && line.find ("(should be") != std::string::npos)
			return "it holds less audio than its header announces";
		if (const long long align = loggedNumber (line, "Block Align"); align > 0)
			blockAlign = align;
		if (const long long bytes = loggedNumber (line, "data"); bytes >= 0)
			dataBytes = bytes;
	}
	// Block Align is bytes per frame: with an align of 4 and 1002 data bytes, 2 bytes are left
	// over, which is no whole frame.
	if (blockAlign > 0 && dataBytes >= 0 && dataBytes % blockAlign != 0)
		return "its audio is no whole number of frames of the " + std::to_string (channels) +
		       " channels its header announces";
	return {};
}

} // namespace

int sampleFormatByName (const std::string& name)
{
	for (const auto& named : kNamedFormats)
		if (name == named.name)
			return named.format;
	return 0;
}

std::string sampleFormatName (int format)
{
	for (const auto& named : kNamedFormats)
		if (format == named.format)
			return named.name;
	return "other";
}

int wavSampleFormatFor (int format)
{
	SF_INFO info {};
	info.samplerate = 48000;
	info.channels = 2;
	info.format = SF_FORMAT_WAV | format;
	// Probes the pairing with a fixed 48 kHz stereo header; if WAV refuses the subformat, the
	// output falls back to float.
	return sf_format_check (&info) ? format : SF_FORMAT_FLOAT;
}

bool needsDoublePrecision (int format)
{
	return format == SF_FORMAT_PCM_32 || format == SF_FORMAT_DOUBLE;
}

AudioFileReader::AudioFileReader (const std::string& path) : path (path)
{
	// libsndfile's own message for a missing file does not say so plainly.
	if (FILE* probe = std::fopen (path.c_str (), "rb"))
		std::fclose (probe);
	else
		throw failure ("cannot read " + path + ": " + std::strerror (errno));

	SF_INFO info {};
	file = sf_open (path.c_str (), SFM_READ, &info);
	if (!file)
		throw failure (path + " is not an audio file that can be read (" +
		               sf_strerror (nullptr) + ")");
	channelCount = info.channels;
	rate = info.samplerate;
	frameCount = info.frames;
	// Keeps only the subformat bits, so the code compares equal to the table's entries.
	format = info.format & SF_FORMAT_SUBMASK;
	if (const std::string missing = incompleteAudio (file, channelCount); !missing.empty ())
		throw failure (path + " ends early: " + missing);
}

AudioFileReader::~AudioFileReader ()
{
	sf_close (file);
}

int64_t AudioFileReader::read (double* interleaved, int64_t count)
{
	const sf_count_t frames = sf_readf_double (file, interleaved, count);
	// A short read with an error set is a read error. A short read before frameCount is a
	// truncated file. A short read at frameCount is the normal end, and it returns fewer frames, 0
	// once everything is read.
	if (frames < count && sf_error (file) != SF_ERR_NO_ERROR)
		throw failure ("cannot read " + path + ": " + sf_strerror (file));
	framesRead += frames;
	if (frames < count && framesRead < frameCount)
		throw failure (path + " ends early: " + std::to_string (framesRead) + " of the " +
		               std::to_string (frameCount) + " frames its header announces");
	return frames;
}

AudioFileWriter::AudioFileWriter (const std::string& path, const std::string& shownName,
                                  int sampleRate, int channels, int sampleFormat)
: shownName (shownName), channelCount (channels), integerFormat (isIntegerFormat (sampleFormat))
{
	SF_INFO info {};
	info.samplerate = sampleRate;
	info.channels = channels;
	info.format = SF_FORMAT_WAV | sampleFormat;
	file = sf_open (path.c_str (), SFM_WRITE, &info);
	if (!file)
		throw failure ("cannot write " + shownName + ": " + sf_strerror (nullptr));
	if (integerFormat)
		sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter ()
{
	if (file)
		sf_close (file);
}

void AudioFileWriter::write (const double* interleaved, int64_t count)
{
	if (integerFormat)
		for (int64_t i = 0; i < count * channelCount; ++i)
			clipped += interleaved[i] > 1.0 || interleaved[i] < -1.0;
	if (sf_writef_double (file, interleaved, count) != count)
		throw failure ("cannot write " + shownName + ": " + sf_strerror (file));
}

void AudioFileWriter::close ()
{
	SNDFILE* closing = file;
	// Cleared before sf_close, so the destructor does not close the handle a second time, even
	// when this throws.
	file = nullptr;
	if (sf_close (closing) != 0)
		throw failure ("cannot complete " + shownName);
}

} // namespace kvhost
