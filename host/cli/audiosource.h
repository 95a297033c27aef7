// Where render takes its input from: an audio file or the built-in test signal.
#pragma once

#include <cstdint>

namespace kvhost {

class AudioSource
{
public:
	virtual ~AudioSource () = default;

	virtual int channels () const = 0;
	virtual double sampleRate () const = 0;
	virtual int64_t frames () const = 0;
	/** Reads up to count frames, interleaved; returns the frames read, 0 at the end. */
	virtual int64_t read (double* interleaved, int64_t count) = 0;
};

} // namespace kvhost
