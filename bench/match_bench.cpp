// The tone match's cost for 10 s of 48 kHz audio: the long-term spectra of reference and source
// (the editor's analyzer averaging every analysis, as kvquill-host match runs it), the fit, and
// both together against the goal of one second. The summary after the table gives the figures.
#include "analyzer/spectrumanalyzer.h"
#include "engine/eqengine.h"
#include "engine/parameterranges.h"
#include "match/tonematch.h"

#include "figurereporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Ten seconds of audio at kRate, 480000 frames: the length of every recording below.
constexpr double kRate = 48000.0;
constexpr size_t kFrames = 10 * 48000;
// Only the summary uses it, dividing the whole match's seconds by it; 0.5 s of work prints a ratio
// of 0.50.
constexpr double kGoalSeconds = 1.0;

/** Pink noise from white noise through a sum of first-order low-passes an octave apart. */
std::vector<float> pinkNoise ()
{
	// A fixed seed, so every run analyses the same noise and the figures stay comparable between
	// runs.
	std::mt19937 random (7);
	std::uniform_real_distribution<double> white (-1.0, 1.0);
	double state[8] = {};
	std::vector<float> noise (kFrames);
	for (float& sample : noise)
	{
		const double w = white (random);
		double sum = 0.0;
		for (int k = 0; k < 8; ++k)
		{
			// k = 0 gives a pole of 0.5, k = 1 gives 0.75 and k = 7 gives 0.99609375, so each
			// stage smooths more than the one before.
			const double pole = 1.0 - std::exp2 (-static_cast<double> (k) - 1.0);
			// Each stage's input is weighted by 2^(k/2): 1 for k = 0, up to about 11.3 for k = 7,
			// so the slower stages add more of the low end.
			state[k] = pole * state[k] + (1.0 - pole) * w * std::exp2 (0.5 * k);
			sum += state[k];
		}
		sample = static_cast<float> (0.05 * sum);
	}
	return noise;
}

/** The source through six bands at work, as the engine plays them. */
std::vector<float> equalised (const std::vector<float>& source)
{
	kv::PlugParams params;
	const double gains[kv::kNumBands] = {4.0, -4.0, 5.0, -6.0, 4.0, -5.0};
	const double frequencies[kv::kNumBands] = {0.4, 0.3, 0.5, 0.65, 0.75, 0.8};
	for (int b = 0; b < kv::kNumBands; ++b)
	{
		params.bands[b].gain = kv::kBandGainRangeDb.normalized (gains[b]);
		params.bands[b].frequency = frequencies[b];
	}
	kv::EqEngine engine;
	// The coefficients are designed once. Each active slot among the first kNumBands then runs in
	// place over the whole recording in double precision, so the source is filtered as one
	// channel.
	engine.updateCoefficients (params, kRate);
	std::vector<double> samples (source.begin (), source.end ());
	for (int b = 0; b < kv::kNumBands; ++b)
		if (engine.isSlotActive (b))
			engine.runBandSlot (b, static_cast<kv::int32> (samples.size ()), samples.data ());
	return std::vector<float> (samples.begin (), samples.end ());
}

// The members initialise in declaration order and reference is built from source, so source must
// stay first.
struct Recordings
{
	std::vector<float> source = pinkNoise ();
	std::vector<float> reference = equalised (source);
};

const Recordings& recordings ()
{
	// Built on the first call and kept for the rest of the program, so every benchmark reads the
	// same two recordings.
	static const Recordings shared;
	return shared;
}

kv::LongTermSpectrum spectrumOf (const std::vector<float>& recording)
{
	kv::SpectrumAnalyzer analyzer;
	analyzer.configure (kRate, kv::SpectrumHold::average);
	// The one recording goes in as both channels; the match reads the averaged spectrum of the
	// input channel.
	analyzer.feed (recording.data (), recording.data (), recording.size ());
	return kv::longTermSpectrum (analyzer, kv::SpectrumChannel::input);
}

void setSeconds (benchmark::State& state)
{
	// A rate of iterations, inverted: ten iterations in two seconds give 5 per second, shown as
	// 0.2 s per iteration.
	state.counters["seconds"] = benchmark::Counter (static_cast<double> (state.iterations ()),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void analysis (benchmark::State& state)
{
	for (auto _ : state)
	{
		benchmark::DoNotOptimize (spectrumOf (recordings ().reference));
		benchmark::DoNotOptimize (spectrumOf (recordings ().source));
	}
	setSeconds (state);
}

void fit (benchmark::State& state)
{
	// Both spectra are computed before the loop, so only matchTone is timed.
	const kv::LongTermSpectrum reference = spectrumOf (recordings ().reference);
	const kv::LongTermSpectrum source = spectrumOf (recordings ().source);
	for (auto _ : state)
		benchmark::DoNotOptimize (kv::matchTone (reference, source, kv::MatchOptions {}));
	setSeconds (state);
}

void wholeMatch (benchmark::State& state)
{
	// Both analyses and the fit run in each iteration; this is the figure compared against
	// kGoalSeconds.
	for (auto _ : state)
		benchmark::DoNotOptimize (kv::matchTone (spectrumOf (recordings ().reference),
		                                         spectrumOf (recordings ().source), kv::MatchOptions {}));
	setSeconds (state);
}

class SummaryReporter : public kvbench::FigureReporter
{
public:
	SummaryReporter () : FigureReporter ({"seconds"}, 1.0) {}

	void printSummary () const
	{
		const double* spectra = find ("match/analysis");
		const double* fitted = find ("match/fit");
		const double* whole = find ("match/whole");
		// Printed only when all three ran, since a filter on the command line can leave some out.
		if (spectra && fitted && whole)
			std::printf ("\nmatch over 10 s of 48 kHz audio: spectra of both %.1f ms, fit %.1f ms, together %.1f ms: "
			             "ratio %.2f to the goal of %.0f s\n",
			             *spectra * 1e3, *fitted * 1e3, *whole * 1e3, *whole / kGoalSeconds, kGoalSeconds);
	}
};

} // namespace

int main (int argc, char** argv)
{
	benchmark::Initialize (&argc, argv);
	if (benchmark::ReportUnrecognizedArguments (argc, argv))
		return 1;
	// The unit changes only the table's time columns; the seconds counter stays in seconds.
	benchmark::RegisterBenchmark ("match/analysis", analysis)->Unit (benchmark::kMillisecond);
	benchmark::RegisterBenchmark ("match/fit", fit)->Unit (benchmark::kMillisecond);
	benchmark::RegisterBenchmark ("match/whole", wholeMatch)->Unit (benchmark::kMillisecond);
	SummaryReporter reporter;
	benchmark::RunSpecifiedBenchmarks (&reporter);
	reporter.printSummary ();
	benchmark::Shutdown ();
	return 0;
}
