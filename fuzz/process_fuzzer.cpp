// A processor driven by a byte program, the way a careless host might drive it: set-up calls in
// any order, parameter changes with any identifier and any value (NaN, infinities, far outside
// 0..1), state loads of any bytes, blocks of any length in 32 and 64 bit, silence flags, odd
// buses and bypass, at sample rates from 8000 to 384000 Hz. Every output sample must be finite,
// and bounded while the input is.
//
// The program is read front to back, one operation after another; the first byte of each
// picks the operation (modulo the number of operations):
//   0 setupProcessing   rate (1 byte: a common rate, a refused one or, from 16 on, 2 more
//                       bytes spread over 8000..384000 Hz), block size (2 bytes, signed),
//                       sample size (1 byte: 0 = 32 bit, 1 = 64 bit, else that code)
//   1 setActive         1 byte, bit 0
//   2 setProcessing     1 byte, bit 0
//   3 parameter changes queue count (1 byte, up to 7); per queue an identifier (1 byte),
//                       a point count (1 byte, up to 3) and per point an offset (2 bytes)
//                       and a value (1 byte picking a kind, raw values 8 more bytes);
//                       the changes travel with the next block
//   4 setState          length (2 bytes, up to 299), then that many bytes
//   5 process           length (2 bytes, up to 4096), flags (1 byte: bit 0 64 bit, bit 1
//                       in place, bits 2-3 silence flags, bits 4-6 bus shape, bit 7 no
//                       changes), signal (1 byte: kind and sine
//                       frequency, 1 byte: amplitude)
//   6 getState          into a good stream (must give 260 bytes) and a refusing one
//   7 terminate
//   8 initialize
#include "params/parameters.h"
#include "processor/plugprocessor.h"
#include "params/statestream.h"

#include "parameterchanges.h"
#include "processbuffers.h"

#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using namespace Steinberg;

void require (bool condition, const char* what)
{
	if (condition)
		return;
	std::fprintf (stderr, "process_fuzzer: %s\n", what);
	std::abort ();
}

/** Input samples stay within ±1; the output may rise by all six bands at +16 dB on one
    frequency plus the +12 dB level (108 dB) and their transients, never more than this. */
constexpr double kOutputBound = 1e6;

/** Reads the program front to back; past its end every value reads as zero. */
class ByteReader
{
public:
	ByteReader (const uint8_t* data, size_t size) : data (data), size (size) {}

	bool atEnd () const { return position >= size; }

	uint8_t byte () { return position < size ? data[position++] : 0; }

	uint16_t u16 ()
	{
		const uint16_t low = byte ();
		return static_cast<uint16_t> (low | (byte () << 8));
	}

	double f64 ()
	{
		uint64_t bits = 0;
		for (int i = 0; i < 8; ++i)
			bits |= uint64_t (byte ()) << (8 * i);
		double value;
		std::memcpy (&value, &bits, sizeof (value));
		return value;
	}

	/** Up to count bytes in place; fewer at the end of the program. */
	const uint8_t* take (size_t count, size_t& taken)
	{
		taken = std::min (count, size - std::min (position, size));
		const uint8_t* start = data + std::min (position, size);
		position += taken;
		return start;
	}

private:
	const uint8_t* data;
	size_t size;
	size_t position = 0;
};

double sampleRate (ByteReader& in)
{
	static constexpr double kCommon[] = {8000.0,  11025.0, 16000.0,  22050.0,  32000.0, 44100.0,
	                                     48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0};
	static constexpr double kRefused[] = {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN (),
	                                      std::numeric_limits<double>::infinity ()};
	const uint8_t pick = in.byte ();
	if (pick < std::size (kCommon))
		return kCommon[pick];
	if (pick < 16)
		return kRefused[pick % std::size (kRefused)];
	return 8000.0 + in.u16 () * (376000.0 / 65535.0);
}

Vst::ParamID parameterId (ByteReader& in)
{
	// Every identifier up to 31 (known ones, the gaps 5 and 25, those above 26), then a few
	// far away.
	static constexpr Vst::ParamID kFar[] = {100, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
	const uint8_t pick = in.byte ();
	return pick < 32 ? pick : kFar[pick % std::size (kFar)];
}

Vst::ParamValue parameterValue (ByteReader& in)
{
	static constexpr double kSpecial[] = {0.0,
	                                      0.5,
	                                      1.0,
	                                      std::numeric_limits<double>::quiet_NaN (),
	                                      std::numeric_limits<double>::infinity (),
	                                      -std::numeric_limits<double>::infinity (),
	                                      -1.0,
	                                      2.0,
	                                      1e300,
	                                      -1e300,
	                                      std::numeric_limits<double>::denorm_min (),
	                                      0.5000000000000001};
	const uint8_t pick = in.byte ();
	if (pick < std::size (kSpecial))
		return kSpecial[pick];
	if (pick < 16)
		return in.f64 ();
	return (pick - 16) / 239.0;
}

/** Fills both input channels (where they exist) with a signal within ±1. */
void fillInput (ByteReader& in, kvhost::ProcessBuffers& buffers, int32 numSamples)
{
	const uint8_t pick = in.byte ();
	const int kind = pick % 6;
	const double step = 0.05 * (pick / 6 + 1);  // radians per sample of the sine
	const double amplitude = in.byte () / 255.0;
	uint32_t noise = 0x12345678u ^ pick;
	for (int32 i = 0; i < numSamples; ++i)
	{
		double x = 0.0;
		switch (kind)
		{
			case 0: x = 0.0; break;
			case 1: x = 1.0; break;                                    // DC
			case 2: x = i % 2 ? -1.0 : 1.0; break;                     // Nyquist
			case 3: x = i == 0 ? 1.0 : 0.0; break;                     // impulse
			case 4: x = std::sin (step * i); break;
			default:
				noise = noise * 1664525u + 1013904223u;
				x = static_cast<int32_t> (noise) / 2147483648.0;
				break;
		}
		for (int32 c = 0; c < buffers.channels (); ++c)
			buffers.setInput (c, i, amplitude * x);
	}
}

/** A stream that takes nothing. */
class RefusingStream : public MemoryStream
{
public:
	tresult PLUGIN_API write (void* /*buffer*/, int32 /*numBytes*/, int32* numBytesWritten) override
	{
		if (numBytesWritten)
			*numBytesWritten = 0;
		return kResultFalse;
	}
};

class Session
{
public:
	Session () { processor->initialize (nullptr); }

	~Session ()
	{
		processor->setActive (false);
		processor->terminate ();
	}

	void run (ByteReader& in)
	{
		while (!in.atEnd ())
		{
			switch (in.byte () % 9)
			{
				case 0: setup (in); break;
				case 1: processor->setActive (in.byte () & 1); break;
				case 2: processor->setProcessing (in.byte () & 1); break;
				case 3: addChanges (in); break;
				case 4: loadState (in); break;
				case 5: process (in); break;
				case 6: saveState (); break;
				case 7: processor->terminate (); break;
				default: processor->initialize (nullptr); break;
			}
		}
	}

private:
	void setup (ByteReader& in)
	{
		const double rate = sampleRate (in);
		const int32 maxBlock = static_cast<int16_t> (in.u16 ());
		const uint8_t size = in.byte ();
		const int32 sampleSize = size == 0 ? Vst::kSample32 : size == 1 ? Vst::kSample64 : size;
		Vst::ProcessSetup setup {Vst::kRealtime, sampleSize, maxBlock, rate};
		processor->setupProcessing (setup);
	}

	void addChanges (ByteReader& in)
	{
		const int queues = in.byte () % 8;
		for (int q = 0; q < queues; ++q)
		{
			const Vst::ParamID id = parameterId (in);
			int32 index = 0;
			Vst::IParamValueQueue* queue = changes.addParameterData (id, index);
			const int points = in.byte () % 4;
			for (int p = 0; p < points; ++p)
			{
				const int32 offset = static_cast<int16_t> (in.u16 ());
				queue->addPoint (offset, parameterValue (in), index);
			}
		}
	}

	void loadState (ByteReader& in)
	{
		size_t length = 0;
		const uint8_t* bytes = in.take (in.u16 () % 300, length);
		auto stream = owned (new MemoryStream (const_cast<uint8_t*> (bytes), static_cast<TSize> (length)));
		const tresult result = processor->setState (stream);
		require (result == (length >= size_t (kv::kStateSize) ? kResultOk : kResultFalse),
		         "setState result");
	}

	void saveState ()
	{
		auto stream = owned (new MemoryStream);
		require (processor->getState (stream) == kResultOk, "getState failed");
		require (stream->getSize () == kv::kStateSize, "getState did not write 260 bytes");
		auto refusing = owned (new RefusingStream);
		require (processor->getState (refusing) == kResultFalse, "a refused write was not reported");
	}

	void process (ByteReader& in)
	{
		const int32 numSamples = in.u16 () % 4097;
		const uint8_t flags = in.byte ();
		const int32 sampleSize = flags & 1 ? Vst::kSample64 : Vst::kSample32;
		const bool inPlace = flags & 2;
		const uint64 silence = (flags >> 2) & 3;
		const int shape = (flags >> 4) & 7;
		const bool withChanges = !(flags & 0x80);

		// Buffers of exactly the block's length, so that any access beyond it is caught.
		const int32 channels = shape == 2 ? 1 : shape == 4 ? 3 : 2;
		kvhost::ProcessBuffers buffers (sampleSize, numSamples, channels, inPlace);
		fillInput (in, buffers, numSamples);
		Vst::ProcessData& data = buffers.data (numSamples, withChanges ? &changes : nullptr, silence);
		if (shape == 1)
			data.numInputs = 0;
		if (shape == 3)
			data.inputs[0].channelBuffers32[1] = nullptr;

		require (processor->process (data) == kResultOk, "process did not return kResultOk");
		if (withChanges)
			changes.clear ();

		for (int32 c = 0; c < channels; ++c)
			for (int32 i = 0; i < numSamples; ++i)
			{
				const double y = buffers.output (c, i);
				require (std::isfinite (y), "output sample not finite");
				require (std::fabs (y) <= kOutputBound, "output sample beyond the bound");
			}
	}

	IPtr<kv::PlugProcessor> processor = owned (new kv::PlugProcessor);
	kvhost::ParameterChanges changes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	ByteReader program (data, size);
	Session session;
	session.run (program);
	return 0;
}
