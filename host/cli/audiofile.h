// Audio files through libsndfile: any format it reads in, WAV out. Samples travel as doubles,
// which hold every integer and float sample of these formats exactly.
#pragma once

#include "audiosource.h"

#include <cstdint>
#include <string>

struct sf_private_tag;

namespace kvhost {

/** libsndfile's sample format code for "pcm16", "pcm24", "pcm32", "float" or "double"; 0 when
    the name is none of these. */
int sampleFormatByName (const std::string& name);
/** The name of a sample format code, or "other" for those without one here. */
std::string sampleFormatName (int format);
/** The format a WAV file written from a file of the given format takes: the same format when
    WAV can hold it, else float. */
int wavSampleFormatFor (int format);
/** True for formats that 32-bit float samples cannot carry exactly (32-bit integer, double). */
bool needsDoublePrecision (int format);

class AudioFileReader : public AudioSource
{
public:
	/** Opens the file; throws a failure when it is missing, unreadable, not audio or holds
	    less audio than its header announces (cut short, or more frames or channels promised
	    than there are samples). */
	explicit AudioFileReader (const std::string& path);
	~AudioFileReader ();

	AudioFileReader (const AudioFileReader&) = delete;
	AudioFileReader& operator= (const AudioFileReader&) = delete;

	int channels () const override { return channelCount; }
	double sampleRate () const override { return rate; }
	int64_t frames () const override { return frameCount; }
	int sampleFormat () const { return format; }
	/** Throws a failure on a read error and when the audio ends before the frames its header
	    announces. */
	int64_t read (double* interleaved, int64_t count) override;

private:
	std::string path;
	sf_private_tag* file = nullptr;
	int channelCount = 0;
	int rate = 0;
	int64_t frameCount = 0;
	int format = 0;
	int64_t framesRead = 0;
};

class AudioFileWriter
{
public:
	/** Creates a WAV file at path, named shownName in messages; throws a failure when it
	    cannot. Integer formats clip samples beyond full scale instead of letting them wrap
	    around. */
	AudioFileWriter (const std::string& path, const std::string& shownName, int sampleRate,
	                 int channels, int sampleFormat);
	~AudioFileWriter ();

	AudioFileWriter (const AudioFileWriter&) = delete;
	AudioFileWriter& operator= (const AudioFileWriter&) = delete;

	void write (const double* interleaved, int64_t count);
	/** Completes the file; throws a failure when it cannot be completed. */
	void close ();

	/** Samples beyond full scale written to an integer format. */
	int64_t clippedSamples () const { return clipped; }

private:
	std::string shownName;
	sf_private_tag* file = nullptr;
	int channelCount = 0;
	bool integerFormat = false;
	int64_t clipped = 0;
};

} // namespace kvhost
