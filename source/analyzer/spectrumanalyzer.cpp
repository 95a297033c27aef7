#include "analyzer/spectrumanalyzer.h"

#include <kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

constexpr double kPi = 3.14159265358979323846;

const double kFloorPower = std::pow (10.0, SpectrumAnalyzer::kFloorDb / 10.0);

/** The Hann window's equivalent noise bandwidth: noise of one power per bin reads 1.5 times it
    in every bin, and a sine's power, summed over the bins it spreads into, 1.5 times its level. */
constexpr double kHannNoiseBandwidthBins = 1.5;

double toDb (double power)
{
	return 10.0 * std::log10 (std::max (power, kFloorPower));
}

} // namespace

std::string tiltText (double dbPerOctave)
{
	if (dbPerOctave == 0.0)
		return "no tilt";
	char text[48];
	std::snprintf (text, sizeof (text), "tilt %+g dB/oct", dbPerOctave);
	return text;
}

/** KissFFT's real transform of the FFT length: a complex transform of half the length. */
class SpectrumAnalyzer::Transform
{
public:
	explicit Transform (size_t size) : fft (size / 2, false), spectrum (size / 2) {}

	/** The spectrum of size real samples: bins 1 .. size/2-1 as they are, DC in
	    spectrum[0].real () and Nyquist in spectrum[0].imag (). */
	const std::vector<std::complex<float>>& run (const float* samples)
	{
		fft.transform_real (samples, spectrum.data ());
		return spectrum;
	}

private:
	kissfft<float> fft;
	std::vector<std::complex<float>> spectrum;
};

struct SpectrumAnalyzer::Channel
{
	std::vector<float> history;
	std::vector<double> held;       // power per bin, full-scale sine = 1
	std::vector<double> cumulative; // held power summed over bins below each index
};

SpectrumAnalyzer::SpectrumAnalyzer ()
: inputChannel (new Channel)
, outputChannel (new Channel)
{
}

SpectrumAnalyzer::~SpectrumAnalyzer () = default;

size_t SpectrumAnalyzer::fftSizeFor (double sampleRate, int lengthStep)
{
	// A little above the nominal rates, so that 48 kHz and 96 kHz clocks that run slightly
	// fast keep their size.
	size_t size = sampleRate <= 50000.0 ? 4096 : sampleRate <= 100000.0 ? 8192 : 16384;
	for (int step = lengthStep; step > 0 && size < kMaxFftSize; --step)
		size *= 2;
	for (int step = lengthStep; step < 0 && size > kMinFftSize; ++step)
		size /= 2;
	return size;
}

void SpectrumAnalyzer::configure (double sampleRate, SpectrumHold hold)
{
	rate = sampleRate;
	holding = hold;
	const size_t newSize = fftSizeFor (sampleRate, current.lengthStep);
	if (newSize != size || !transform)
	{
		size = newSize;
		transform = std::make_unique<Transform> (size);
		window.resize (size);
		windowed.resize (size);
		for (size_t i = 0; i < size; ++i)
			window[i] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * kPi * static_cast<double> (i) / static_cast<double> (size)));
	}
	hop = size / 4;
	// A full-scale sine gives |X| = N/4 in its bin through the Hann window (coherent gain 1/2).
	powerScale = 16.0 / (static_cast<double> (size) * static_cast<double> (size));
	fallFactor = fallPerHop ();
	for (Channel* channel : {inputChannel.get (), outputChannel.get ()})
	{
		channel->history.assign (size, 0.0f);
		channel->held.assign (binCount (), 0.0);
		channel->cumulative.assign (binCount () + 1, 0.0);
	}
	filled = 0;
	historyHead = 0;
	analyses = 0;
}

void SpectrumAnalyzer::setSettings (const SpectrumSettings& newSettings)
{
	const bool newLength = newSettings.lengthStep != current.lengthStep;
	current = newSettings;
	if (!(rate > 0.0))
		return;  // configure sizes it
	if (newLength)
		configure (rate, holding);
	else
		fallFactor = fallPerHop ();
}

double SpectrumAnalyzer::fallPerHop () const
{
	return std::pow (10.0, -current.fallDbPerSecond * (static_cast<double> (hop) / rate) / 10.0);
}

void SpectrumAnalyzer::feed (const float* input, const float* output, size_t count)
{
	if (size == 0)
		return;
	while (count > 0)
	{
		const size_t chunk = std::min ({count, hop - filled, size - historyHead});
		std::memcpy (inputChannel->history.data () + historyHead, input, chunk * sizeof (float));
		std::memcpy (outputChannel->history.data () + historyHead, output, chunk * sizeof (float));
		input += chunk;
		output += chunk;
		count -= chunk;
		filled += chunk;
		historyHead = (historyHead + chunk) % size;
		if (filled == hop)
		{
			analyse ();
			filled = 0;
		}
	}
}

void SpectrumAnalyzer::analyse ()
{
	analyseChannel (*inputChannel);
	analyseChannel (*outputChannel);
	++analyses;
}

void SpectrumAnalyzer::analyseChannel (Channel& channel)
{
	// The history's oldest frame sits at historyHead.
	const size_t tail = size - historyHead;
	for (size_t i = 0; i < tail; ++i)
		windowed[i] = channel.history[historyHead + i] * window[i];
	for (size_t i = tail; i < size; ++i)
		windowed[i] = channel.history[i - tail] * window[i];

	const auto& spectrum = transform->run (windowed.data ());
	const size_t half = size / 2;
	const double weight = 1.0 / static_cast<double> (analyses + 1);
	auto hold = [&] (size_t bin, double magnitudeSquared) {
		const double power = magnitudeSquared * powerScale;
		double& held = channel.held[bin];
		if (holding == SpectrumHold::average)
			held += (power - held) * weight;
		else
		{
			// A held level that falls below the floor drops to nothing, long before it would
			// become subnormal, and a band of silent bins still reads the floor.
			const double next = std::max (power, held * fallFactor);
			held = next >= kFloorPower ? next : 0.0;
		}
	};
	// DC and Nyquist are real and have no mirror image: a constant a reads a^2, as a sine of
	// amplitude a does.
	hold (0, 0.25 * double (spectrum[0].real ()) * double (spectrum[0].real ()));
	for (size_t bin = 1; bin < half; ++bin)
		hold (bin, std::norm (std::complex<double> (spectrum[bin])));
	hold (half, 0.25 * double (spectrum[0].imag ()) * double (spectrum[0].imag ()));

	double sum = 0.0;
	for (size_t bin = 0; bin < channel.held.size (); ++bin)
	{
		channel.cumulative[bin] = sum;
		sum += channel.held[bin];
	}
	channel.cumulative.back () = sum;
}

const SpectrumAnalyzer::Channel& SpectrumAnalyzer::channelFor (SpectrumChannel channel) const
{
	return channel == SpectrumChannel::input ? *inputChannel : *outputChannel;
}

double SpectrumAnalyzer::binLevel (SpectrumChannel channel, size_t bin) const
{
	const Channel& source = channelFor (channel);
	return bin < source.held.size () ? toDb (source.held[bin]) : kFloorDb;
}

double SpectrumAnalyzer::powerBelow (const Channel& channel, double position) const
{
	// Bin k covers positions [k - 1/2, k + 1/2).
	const double bins = static_cast<double> (channel.held.size ());
	const double edge = std::clamp (position + 0.5, 0.0, bins);
	const auto whole = static_cast<size_t> (edge);
	const double part = edge - static_cast<double> (whole);
	return channel.cumulative[whole] + (whole < channel.held.size () ? part * channel.held[whole] : 0.0);
}

double SpectrumAnalyzer::smoothedLevel (const Channel& source, double frequency) const
{
	if (size == 0 || !(frequency > 0.0))
		return kFloorDb;
	const double halfWidth = std::exp2 (kSmoothingOctaves / 2.0);
	const double centre = frequency / binWidth ();
	double low = centre / halfWidth;
	double high = centre * halfWidth;
	if (high - low < kMinBandBins)
	{
		low = centre - kMinBandBins / 2.0;
		high = centre + kMinBandBins / 2.0;
	}
	// The window spreads a sine's power over its neighbouring bins and adds noise from them:
	// the band's sum over the noise bandwidth counts each once, whatever the length.
	const double power = std::max (0.0, powerBelow (source, high) - powerBelow (source, low)) / kHannNoiseBandwidthBins;
	const double tilt = current.tiltDbPerOctave * std::log2 (frequency / kTiltPivotHz);
	return toDb (power) + tilt;
}

void SpectrumAnalyzer::readSmoothed (SpectrumChannel channel, const double* frequencies, size_t count,
                                     float* levelsDb) const
{
	const Channel& source = channelFor (channel);
	for (size_t i = 0; i < count; ++i)
		levelsDb[i] = static_cast<float> (smoothedLevel (source, frequencies[i]));
}

void SpectrumAnalyzer::readCurve (SpectrumChannel channel, const double* frequencies, size_t count,
                                  float* levelsDb) const
{
	const Channel& source = channelFor (channel);
	// The bin centres around the last point that lay between bins, and their levels: the
	// points between two bins share them. Bin 0 is never the lower one: none read yet.
	size_t lowerBin = 0;
	double lowerDb = 0.0;
	double upperDb = 0.0;
	for (size_t i = 0; i < count; ++i)
	{
		const double frequency = frequencies[i];
		const size_t before = i > 0 ? i - 1 : i;
		const size_t after = i + 1 < count ? i + 1 : i;
		const double spacing = after > before ? (frequencies[after] - frequencies[before]) / double (after - before) : 0.0;
		const double position = size > 0 && frequency > 0.0 ? frequency / binWidth () : 0.0;
		const bool betweenBins = spacing > 0.0 && spacing < binWidth () && position >= 1.0 &&
		                         position + 1.0 < static_cast<double> (binCount ());
		if (!betweenBins)
		{
			levelsDb[i] = static_cast<float> (smoothedLevel (source, frequency));
			continue;
		}
		const auto bin = static_cast<size_t> (position);
		if (bin != lowerBin)
		{
			lowerDb = lowerBin != 0 && bin == lowerBin + 1 ? upperDb : smoothedLevel (source, double (bin) * binWidth ());
			upperDb = smoothedLevel (source, double (bin + 1) * binWidth ());
			lowerBin = bin;
		}
		const double share = std::log (position / double (bin)) / std::log (double (bin + 1) / double (bin));
		levelsDb[i] = static_cast<float> (lowerDb + share * (upperDb - lowerDb));
	}
}

} // namespace kv
