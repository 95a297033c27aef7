// Processing silence after a loud signal costs the same as processing the signal itself: the
// filters never decay into subnormal numbers. Both sample sizes; the ratios of the two costs
// are printed after the table.
#include "params/parameters.h"
#include "processor/plugprocessor.h"

#include "parameterchanges.h"
#include "processbuffers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr int kLoudBlocks = 94;      // about a second
constexpr int kDecayBlocks = 2813;   // about thirty seconds: without protection, deep in subnormals

/** A processor in which every band runs, boosted or cut hard at low Q. */
IPtr<kv::PlugProcessor> busyProcessor (int32 sampleSize)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	Vst::ProcessSetup setup {Vst::kRealtime, sampleSize, kBlock, kRate};
	processor->setupProcessing (setup);
	processor->setActive (true);
	kvhost::ParameterChanges changes;
	for (int band = 0; band < kv::kNumBands; ++band)
	{
		changes.add (kv::ParamIds::gain (band), band % 2 ? 0.0 : 1.0);
		changes.add (kv::ParamIds::frequency (band), 0.3 + 0.1 * band);
		if (band > 0 && band < kv::kNumBands - 1)
			changes.add (kv::ParamIds::q (band), 0.0);
	}
	kvhost::ProcessBuffers silent (sampleSize, kBlock);
	processor->process (silent.data (kBlock, &changes));
	return processor;
}

void fillWithNoise (kvhost::ProcessBuffers& buffers)
{
	std::mt19937 random (11);
	std::uniform_real_distribution<double> noise (-1.0, 1.0);
	for (int32 i = 0; i < kBlock; ++i)
		for (int32 c = 0; c < 2; ++c)
			buffers.setInput (c, i, noise (random));
}

void loudSignal (benchmark::State& state, int32 sampleSize)
{
	auto processor = busyProcessor (sampleSize);
	kvhost::ProcessBuffers loud (sampleSize, kBlock);
	fillWithNoise (loud);
	for (auto _ : state)
		processor->process (loud.data (kBlock));
	state.SetItemsProcessed (state.iterations () * kBlock);
}

void silenceAfterLoudSignal (benchmark::State& state, int32 sampleSize)
{
	auto processor = busyProcessor (sampleSize);
	kvhost::ProcessBuffers loud (sampleSize, kBlock);
	fillWithNoise (loud);
	for (int block = 0; block < kLoudBlocks; ++block)
		processor->process (loud.data (kBlock));
	// Zeros the host does not flag as silent: the filters keep running on them.
	kvhost::ProcessBuffers silent (sampleSize, kBlock);
	for (int block = 0; block < kDecayBlocks; ++block)
		processor->process (silent.data (kBlock));
	for (auto _ : state)
		processor->process (silent.data (kBlock));
	state.SetItemsProcessed (state.iterations () * kBlock);
}

BENCHMARK_CAPTURE (loudSignal, 32bit, Vst::kSample32);
BENCHMARK_CAPTURE (silenceAfterLoudSignal, 32bit, Vst::kSample32);
BENCHMARK_CAPTURE (loudSignal, 64bit, Vst::kSample64);
BENCHMARK_CAPTURE (silenceAfterLoudSignal, 64bit, Vst::kSample64);

/** The console table, keeping each benchmark's CPU time per iteration for the ratios. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns (const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns (runs);
		for (const Run& run : runs)
			if (run.run_type == Run::RT_Iteration && !run.error_occurred)
				cpuTimes[run.benchmark_name ()] = run.GetAdjustedCPUTime ();
	}

	void printRatios () const
	{
		for (const char* size : {"32bit", "64bit"})
		{
			const auto signal = cpuTimes.find (std::string ("loudSignal/") + size);
			const auto silence = cpuTimes.find (std::string ("silenceAfterLoudSignal/") + size);
			if (signal != cpuTimes.end () && silence != cpuTimes.end ())
				std::printf ("silence after a loud signal / the signal itself, %s: %.3f\n", size,
				             silence->second / signal->second);
		}
	}

private:
	std::map<std::string, double> cpuTimes;
};

} // namespace

int main (int argc, char** argv)
{
	benchmark::Initialize (&argc, argv);
	if (benchmark::ReportUnrecognizedArguments (argc, argv))
		return 1;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks (&reporter);
	reporter.printRatios ();
	benchmark::Shutdown ();
	return 0;
}
