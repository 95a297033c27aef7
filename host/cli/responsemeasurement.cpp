/*
 * Records the processor's impulse response through a BlockRunner and evaluates its discrete-time
 * Fourier transform one frequency at a time. The recording is run in blocks of the runner's
 * maximum size, keeps the left output only and drops trailing zeros. plotCurve evaluates gainDb at
 * every plot frequency and titles the curve with the plug-in's class, settings and rate.
 */
#include "responsemeasurement.h"

#include "textconvert.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kvhost {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Two seconds hold the ringing of any band down to 20 Hz at the highest Q many times over.
constexpr double kRecordingSeconds = 2.0;
// The rotating phasor is set exactly again this often, so its rounding cannot accumulate.
constexpr int64_t kPhasorResync = 256;

} // namespace

int64_t ImpulseResponse::lengthFor (double sampleRate)
{
	// Rounded up: 44100 Hz gives 88200 samples, and a rate of 22050.25 Hz would give 44101.
	return static_cast<int64_t> (std::ceil (sampleRate * kRecordingSeconds));
}

ImpulseResponse::ImpulseResponse (BlockRunner& runner, double sampleRate, int64_t length)
: samples (static_cast<size_t> (length)), sampleRate (sampleRate)
{
	const int32 block = runner.maxBlockSize ();
	std::vector<double> input (static_cast<size_t> (block) * 2);
	std::vector<double> output (static_cast<size_t> (block) * 2);
	// The last block is short when length is not a multiple of block: 96000 samples in blocks of
	// 512 are 187 full blocks and one of 256.
	for (int64_t start = 0; start < length; start += block)
	{
		const auto frames = static_cast<int32> (std::min<int64_t> (block, length - start));
		// Cleared for every block so that the impulse occurs only once.
		std::fill (input.begin (), input.end (), 0.0);
		if (start == 0)
			input[0] = input[1] = 1.0;
		runner.process (input.data (), 2, output.data (), frames);
		for (int32 i = 0; i < frames; ++i)
			samples[static_cast<size_t> (start + i)] = output[2 * static_cast<size_t> (i)];
	}
	// Trailing zeros add nothing to the transform.
	while (!samples.empty () && samples.back () == 0.0)
		samples.pop_back ();
}

double ImpulseResponse::gainDb (double frequency) const
{
	// The sum is x[n] times e^(-i omega n) over all n; step turns the phasor by one sample, so no
	// polar call is needed per sample.
	const double omega = 2.0 * kPi * frequency / sampleRate;
	const std::complex<double> step = std::polar (1.0, -omega);
	std::complex<double> sum;
	std::complex<double> phasor;
	for (size_t n = 0; n < samples.size (); ++n)
	{
		// With 1000 samples, the phasor is set exactly at n = 0, 256, 512 and 768.
		if (n % kPhasorResync == 0)
			phasor = std::polar (1.0, -omega * static_cast<double> (n));
		sum += samples[n] * phasor;
		phasor *= step;
	}
	// A zero sum gives log10 (0) = -inf. A recording emptied by the trailing-zero trim gives this
	// at every frequency.
	return 20.0 * std::log10 (std::abs (sum));
}

ResponseCurve plotCurve (const ImpulseResponse& response, PluginSession& session, double sampleRate)
{
	ResponseCurve curve {session.plugin ().className () + ": " + session.settingsText () + " at " +
	                         formatNumber (sampleRate) + " Hz",
	                     sampleRate, plotFrequencies (sampleRate), {}};
	for (double frequency : curve.frequencies)
		curve.gainsDb.push_back (response.gainDb (frequency));
	return curve;
}

} // namespace kvhost
