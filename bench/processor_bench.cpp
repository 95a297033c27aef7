// Processor benchmarks: the shipped sample path, on each instruction set it can select, against a
// plain implementation of the reference order (each band over the whole block, channel by
// channel, then the level ramp); the coefficient update on its own; and blocks in which all 25
// parameters change. Every figure is in nanoseconds per stereo frame (per call for the update).
// After the runs a summary gives the figures and their ratios as markdown tables; with
// repetitions it uses the medians.
#include "engine/eqengine.h"
#include "params/parameters.h"
#include "processor/plugprocessor.h"

#include "figurereporter.h"
#include "parameterchanges.h"
#include "processbuffers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using kv::PlugParams;
using kv::SimdPath;
using kvhost::ParameterChanges;
using kvhost::ProcessBuffers;

constexpr double kRate = 48000.0;
// Each count is registered for every setting, sample size and path, and is also the processor's
// maximum block size in that run.
constexpr int32 kFrameCounts[] = {32, 128, 512, 2048};
// The block size of the automation benchmarks and the silence benchmarks.
constexpr int32 kAutomationFrames = 128;

enum class Setting
{
	sixBands,  // every band boosts or cuts: twelve active slots
	defaults,  // every gain at 0 dB: no slot runs
	// sixBands with the bypass flag on.
	bypass,
};

// symbolic is the VST sample size handed to the setup and the buffers; name goes into the
// benchmark names and the summary's rows.
struct SampleSize
{
	int32 symbolic;
	const char* name;
};
constexpr SampleSize kSampleSizes[] = {{Vst::kSample32, "32-bit"}, {Vst::kSample64, "64-bit"}};

// Its text is part of the benchmark names, and the summary finds figures by rebuilding those
// names, so registration and summary must both go through this function.
const char* settingName (Setting setting)
{
	switch (setting)
	{
		case Setting::sixBands: return "six bands";
		case Setting::defaults: return "defaults";
		case Setting::bypass: return "bypass";
	}
	return "";
}

const char* pathName (SimdPath path)
{
	// Any path other than avx2 is named sse2; availablePaths only offers these two.
	return path == SimdPath::avx2 ? "avx2" : "sse2";
}

/** Six bands spread over the spectrum, each boosting or cutting; variant 1 differs from
    variant 0 in every value but keeps every band switched on and bypass off. */
PlugParams sixBands (int variant = 0)
{
	PlugParams params;
	// Under the mapping recomputeEverything uses (gain * 32 - 16 dB), 0.70 is +6.4 dB and 0.30 is
	// -6.4 dB, so the bands alternate between boost and cut.
	const double gains[kv::kNumBands] = {0.70, 0.30, 0.65, 0.40, 0.60, 0.35};
	for (int b = 0; b < kv::kNumBands; ++b)
	{
		params.bands[b].gain = gains[b] + 0.02 * variant;
		// In variant 0, band 0 sits at 0.1 and band 5 at 0.85; variant 1 moves each band up by
		// 0.01.
		params.bands[b].frequency = 0.1 + 0.15 * b + 0.01 * variant;
		params.bands[b].q = 0.3 + 0.05 * variant;
	}
	// Under recomputeEverything's level mapping (level * 48 - 36 dB), 0.7 is -2.4 dB and variant
	// 1's 0.72 is -1.44 dB.
	params.level = 0.7 + 0.02 * variant;
	// Variant 1 lowers the range from 0.9 to 0.8, which scales every slot's gain in
	// recomputeEverything.
	params.range = 0.9 - 0.1 * variant;
	return params;
}

PlugParams paramsFor (Setting setting)
{
	// The default PlugParams, whose 0 dB gains leave every slot idle.
	if (setting == Setting::defaults)
		return PlugParams {};
	PlugParams params = sixBands ();
	params.bypass = setting == Setting::bypass;
	return params;
}

/** Every one of the 25 parameters with the value of sixBands (variant), as a host sends them. */
void addEveryParameter (ParameterChanges& changes, int variant)
{
	// These are the same values sixBands gives, so alternating variants 0 and 1 changes each of
	// the 25 from one block to the next.
	const PlugParams params = sixBands (variant);
	changes.add (kv::ParamIds::kBypass, 0.1 * variant);  // stays off
	changes.add (kv::ParamIds::kLevel, params.level);
	changes.add (kv::ParamIds::kRange, params.range);
	for (int b = 0; b < kv::kNumBands; ++b)
	{
		changes.add (kv::ParamIds::gain (b), params.bands[b].gain);
		changes.add (kv::ParamIds::frequency (b), params.bands[b].frequency);
		// Only the inner bands get a Q. Three global values, three per band over six bands and
		// four Qs make the 25.
		if (b != 0 && b != kv::kNumBands - 1)
			changes.add (kv::ParamIds::q (b), params.bands[b].q);
		changes.add (kv::ParamIds::enabled (b), 0.9 - 0.1 * variant);  // stays on
	}
}

/** The coefficient update as a plain full recomputation: every mapping and the design of every
    slot whose gain is not 0 dB, on every call. */
void recomputeEverything (kv::EqEngine& engine, const PlugParams& params, double sampleRate)
{
	// The designs keep results for reuse; forgotten here, every design computes everything.
	for (kv::BandRecall& recall : engine.bandRecall)
		recall = kv::BandRecall {};
	for (int b = 0; b < kv::kNumBands; ++b)
	{
		const kv::BandParams& band = params.bands[b];
		// 0 maps to -16 dB, 0.5 to 0 dB and 1 to +16 dB.
		const double gain = band.gain * 32.0 - 16.0;
		// Each mapping grows exponentially from its base: at 0 the low shelf sits at 20, the inner
		// bands at 40 and the high shelf at 500.
		const double frequency = b == 0 ? std::exp (band.frequency * 4.605170185988092) * 20.0
		                         : b == kv::kNumBands - 1
		                             ? std::exp (band.frequency * 3.58351893845611) * 500.0
		                             : std::exp (band.frequency * 5.991464547107982) * 40.0;
		const bool peaking = b != 0 && b != kv::kNumBands - 1;
		// A normalized Q of 0 gives 1; the shelves get 0, which their designs never use.
		const double q = peaking ? std::exp (band.q * 2.302585092994046) : 0.0;
		// Slot b and slot b + kNumBands carry the same band for the two channels, so both get
		// identical values.
		for (const int slot : {b, b + kv::kNumBands})
		{
			engine.slotGain[slot] = gain;
			engine.slotFrequency[slot] = frequency;
			engine.slotQ[slot] = q;
			engine.slotEnabled[slot] = band.enabled ? 1 : 0;
		}
	}
	// A range below 0.01 is raised to 0.01.
	engine.rangeFactor = params.range >= 0.01 ? params.range : 0.01;
	for (int32 slot = 0; slot < kv::kNumSlots; ++slot)
	{
		// Slots at 0 dB get no design.
		if (!kv::isNonZeroGain (engine.slotGain[slot]))
			continue;
		// The design gain is scaled by the range: +6.4 dB at range 0.9 becomes 5.76 dB.
		const double g = engine.slotGain[slot] * engine.rangeFactor;
		// Both channel slots of a band map back to that band; for example, slot 7 is band 1.
		const int band = slot % kv::kNumBands;
		if (band == 0)
			engine.designLowShelf (slot, g, engine.slotFrequency[slot], sampleRate);
		else if (band == kv::kNumBands - 1)
			engine.designHighShelf (slot, g, engine.slotFrequency[slot], sampleRate);
		else
			engine.designPeaking (slot, g, static_cast<int16> (engine.slotFrequency[slot]),
			                      engine.slotFrequency[slot] / engine.slotQ[slot], sampleRate);
	}
	// A normalized level of 0.7 gives -2.4 dB, which is a linear target of about 0.759.
	engine.levelTarget = std::pow (10.0, (params.level * 48.0 - 36.0) * 0.05);
}

/** The reference order written out plainly: the block widened into two double buffers, each
    active band over the whole block (left slot, then right slot), each sample with the section's
    recursion, then the level ramp sample by sample. */
class ReferenceOrder
{
public:
	// left and right hold maxFrames samples, so process must not be called with more frames than
	// that.
	explicit ReferenceOrder (int32 maxFrames)
	: left (static_cast<size_t> (maxFrames)), right (static_cast<size_t> (maxFrames))
	{
		// A one-pole smoother whose coefficient depends only on kRate; complement makes pole and
		// complement weights that sum to 1.
		pole = std::exp ((1000.0 / 50.0) * (-2.2 / kRate));
		complement = 1.0 - pole;
		recomputeEverything (designs, params, kRate);
		// Starting at the target means the first block has no ramp.
		level = designs.levelTarget;
	}

	// After writing these, call parametersChanged, because process reads only the designs.
	PlugParams params;

	void parametersChanged () { recomputeEverything (designs, params, kRate); }

	template <typename Sample>
	void process (Sample* const* inputs, Sample* const* outputs, int32 n)
	{
		// Bypass copies the input and leaves the filter states and the level untouched, so both
		// resume where they were.
		if (params.bypass)
		{
			for (int c = 0; c < 2; ++c)
				std::memcpy (outputs[c], inputs[c], sizeof (Sample) * static_cast<size_t> (n));
			return;
		}
		// The samples are widened to double before any filter runs, for both sample sizes.
		for (int32 i = 0; i < n; ++i)
		{
			left[i] = inputs[0][i];
			right[i] = inputs[1][i];
		}
		// The reference order: band by band, left slot then right slot, each section over the
		// whole block before the next one starts.
		for (int band = 0; band < kv::kNumBands; ++band)
		{
			if (designs.isSlotActive (band))
				runSection (band, left.data (), n);
			if (designs.isSlotActive (band + kv::kNumBands))
				runSection (band + kv::kNumBands, right.data (), n);
		}
		for (int32 i = 0; i < n; ++i)
		{
			// Each sample moves level toward the target by complement of the remaining gap, and
			// the same factor scales both channels.
			level = designs.levelTarget * complement + level * pole;
			outputs[0][i] = static_cast<Sample> (level * left[i]);
			outputs[1][i] = static_cast<Sample> (level * right[i]);
		}
	}

private:
	// Runs one biquad section in place over n samples. w is the recursive state fed back through
	// a1 and a2, the output mixes w and the two previous states through b0 to b2, and the states
	// are saved back per slot for the next block.
	void runSection (int slot, double* samples, int32 n)
	{
		const double b0 = designs.slotB0[slot], b1 = designs.slotB1[slot], b2 = designs.slotB2[slot];
		const double a1 = designs.slotA1[slot], a2 = designs.slotA2[slot];
		double s1 = w1[slot], s2 = w2[slot];
		for (int32 i = 0; i < n; ++i)
		{
			const double w = (samples[i] + 1e-18) - (a2 * s2 + a1 * s1);
			samples[i] = (b0 * w + b1 * s1) + b2 * s2;
			s2 = s1;
			s1 = w;
		}
		w1[slot] = s1;
		w2[slot] = s2;
	}

	// Used only for its designs and isSlotActive; its own processing never runs here.
	kv::EqEngine designs;
	std::vector<double> left, right;
	// Zero at construction and carried across blocks, so later iterations find the filters already
	// running.
	double w1[kv::kNumSlots] = {};
	double w2[kv::kNumSlots] = {};
	double pole = 0.0, complement = 0.0, level = 0.0;
};

// Sets the path and the parameters directly, without parameter changes, then runs one coefficient
// update; the path is set first so that the update sees it.
IPtr<kv::PlugProcessor> shippedProcessor (int32 sampleSize, int32 maxFrames,
                                          const PlugParams& params, SimdPath path)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	Vst::ProcessSetup setup {Vst::kRealtime, sampleSize, maxFrames, kRate};
	processor->setupProcessing (setup);
	processor->setActive (true);
	processor->engine.simdPath = path;
	processor->params = params;
	processor->updateCoefficients (false);
	return processor;
}

void fillNoise (ProcessBuffers& buffers, int32 frames)
{
	// The same seed on every call, so every benchmark filters the same noise: channel 0 first,
	// then channel 1.
	std::mt19937 random (1);
	std::uniform_real_distribution<double> noise (-0.5, 0.5);
	for (int32 c = 0; c < 2; ++c)
		for (int32 i = 0; i < frames; ++i)
			buffers.setInput (c, i, noise (random));
}

template <typename Sample>
Sample* const* channels (const Vst::AudioBusBuffers& bus)
{
	// Chooses the 64-bit or the 32-bit channel pointers by the size of Sample.
	if constexpr (sizeof (Sample) == sizeof (Vst::Sample64))
		return bus.channelBuffers64;
	else
		return bus.channelBuffers32;
}

void perFrame (benchmark::State& state, int32 frames)
{
	// kIsIterationInvariantRate multiplies frames by the iterations, and kInvert turns the rate
	// into seconds per frame. A million 512-frame iterations in 2 s give about 3.9e-9 s, which the
	// reporter's 1e9 scale shows as 3.9 ns.
	state.counters["ns_per_frame"] = benchmark::Counter (
	    frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void perCall (benchmark::State& state)
{
	// The same with one unit per iteration, giving seconds per call.
	state.counters["ns_per_call"] = benchmark::Counter (
	    1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

//--- the benchmarks

void processShipped (benchmark::State& state, SampleSize size, Setting setting, SimdPath path,
                     int32 frames)
{
	auto processor = shippedProcessor (size.symbolic, frames, paramsFor (setting), path);
	ProcessBuffers buffers (size.symbolic, frames);
	fillNoise (buffers, frames);
	// The same ProcessData serves every iteration; the input never changes, and the filter state
	// carries on from block to block.
	Vst::ProcessData& data = buffers.data (frames);
	for (auto _ : state)
	{
		processor->process (data);
		// Keeps the output writes from being dropped as unused.
		benchmark::ClobberMemory ();
	}
	perFrame (state, frames);
}

template <typename Sample>
void runReference (benchmark::State& state, ReferenceOrder& reference, Vst::ProcessData& data,
                   int32 frames)
{
	// The channel pointers are fetched once, outside the timing.
	Sample* const* in = channels<Sample> (data.inputs[0]);
	Sample* const* out = channels<Sample> (data.outputs[0]);
	for (auto _ : state)
	{
		reference.process (in, out, frames);
		benchmark::ClobberMemory ();
	}
}

void processReference (benchmark::State& state, SampleSize size, Setting setting, int32 frames)
{
	ReferenceOrder reference (frames);
	reference.params = paramsFor (setting);
	// Needed because the constructor designed the filters for the default parameters.
	reference.parametersChanged ();
	ProcessBuffers buffers (size.symbolic, frames);
	fillNoise (buffers, frames);
	Vst::ProcessData& data = buffers.data (frames);
	// The sample type is picked at run time from the size's symbolic value.
	if (size.symbolic == Vst::kSample64)
		runReference<Vst::Sample64> (state, reference, data, frames);
	else
		runReference<Vst::Sample32> (state, reference, data, frames);
	perFrame (state, frames);
}

/** 32-bit blocks of kAutomationFrames with six bands; with automation every block carries all
    25 parameters, alternating between two sets of values. */
void automationShipped (benchmark::State& state, SimdPath path, bool automated)
{
	auto processor = shippedProcessor (Vst::kSample32, kAutomationFrames, sixBands (), path);
	ProcessBuffers buffers (Vst::kSample32, kAutomationFrames);
	fillNoise (buffers, kAutomationFrames);
	ParameterChanges changes[2];
	// Variant 1 comes first, so the very first block already changes every value from the
	// processor's sixBands (0).
	addEveryParameter (changes[0], 1);
	addEveryParameter (changes[1], 0);
	int next = 0;
	for (auto _ : state)
	{
		// Without automation, the same block is processed with no change list.
		processor->process (buffers.data (kAutomationFrames, automated ? &changes[next] : nullptr));
		next ^= 1;
		benchmark::ClobberMemory ();
	}
	perFrame (state, kAutomationFrames);
}

void automationReference (benchmark::State& state, bool automated)
{
	ReferenceOrder reference (kAutomationFrames);
	reference.params = sixBands ();
	reference.parametersChanged ();
	ProcessBuffers buffers (Vst::kSample32, kAutomationFrames);
	fillNoise (buffers, kAutomationFrames);
	Vst::ProcessData& data = buffers.data (kAutomationFrames);
	Vst::Sample32* const* in = channels<Vst::Sample32> (data.inputs[0]);
	Vst::Sample32* const* out = channels<Vst::Sample32> (data.outputs[0]);
	// The same order as the shipped changes, with variant 1 first.
	const PlugParams variants[2] = {sixBands (1), sixBands (0)};
	int next = 0;
	for (auto _ : state)
	{
		if (automated)
		{
			// A full recomputation after each of the 25 values, as the host sends them.
			const PlugParams& target = variants[next];
			PlugParams& params = reference.params;
			// Each store writes one field and then recomputes everything, so a block with changes
			// pays for 25 full recomputations.
			const auto store = [&] (auto& field, auto value) {
				field = value;
				reference.parametersChanged ();
			};
			store (params.bypass, target.bypass);
			store (params.level, target.level);
			store (params.range, target.range);
			for (int b = 0; b < kv::kNumBands; ++b)
			{
				store (params.bands[b].gain, target.bands[b].gain);
				store (params.bands[b].frequency, target.bands[b].frequency);
				if (b != 0 && b != kv::kNumBands - 1)
					store (params.bands[b].q, target.bands[b].q);
				store (params.bands[b].enabled, target.bands[b].enabled);
			}
			next ^= 1;
		}
		reference.process (in, out, kAutomationFrames);
		benchmark::ClobberMemory ();
	}
	perFrame (state, kAutomationFrames);
}

enum class Silence
{
	unflagged,  // zeros the host does not flag: an ordinary block
	ringing,    // flagged silent while the filters ring: zeros processed, output flags computed
	rungOut,    // flagged silent after the filters rang out: skipped
};

const char* silenceName (Silence which)
{
	switch (which)
	{
		case Silence::unflagged: return "silence/unflagged zeros";
		case Silence::ringing: return "silence/flagged, ringing";
		case Silence::rungOut: return "silence/flagged, rung out";
	}
	return "";
}

/** 32-bit blocks of zeros with six bands. The filter state is set before each block, so that
    every block finds the filters ringing (or rung out) alike. */
void silenceShipped (benchmark::State& state, Silence which)
{
	auto processor = shippedProcessor (Vst::kSample32, kAutomationFrames, sixBands (),
	                                   kv::fastestSimdPath ());
	ProcessBuffers buffers (Vst::kSample32, kAutomationFrames);
	Vst::ProcessData& data =
	    buffers.data (kAutomationFrames, nullptr, which == Silence::unflagged ? 0 : 3);
	// 0.25 leaves a state in every slot; 0 leaves none.
	const double ringing = which == Silence::rungOut ? 0.0 : 0.25;
	for (auto _ : state)
	{
		// The state is reset before each block because processing the block changes it, and later
		// iterations would otherwise measure a different case.
		for (int32 slot = 0; slot < kv::kNumSlots; ++slot)
			processor->engine.slotW1[slot] = ringing;
		processor->process (data);
		benchmark::ClobberMemory ();
	}
	perFrame (state, kAutomationFrames);
}

enum class UpdateCase
{
	unchanged,  // the same values again
	oneValue,   // one band gain alternates
	everything, // every value alternates
};

void updateShipped (benchmark::State& state, UpdateCase which)
{
	kv::EqEngine engine;
	// unchanged alternates two equal sets, and everything alternates variants 0 and 1. oneValue
	// alternates variant 0 with a copy of it whose band 2 gain is raised by 0.01.
	PlugParams variants[2] = {sixBands (0), which == UpdateCase::everything ? sixBands (1) : sixBands (0)};
	if (which == UpdateCase::oneValue)
		variants[1].bands[2].gain += 0.01;
	int next = 0;
	for (auto _ : state)
	{
		// Because the sets alternate, every call sees a change except in the unchanged case.
		engine.updateCoefficients (variants[next], kRate);
		next ^= 1;
		// DoNotOptimize on the engine keeps the update from being removed as unused.
		benchmark::DoNotOptimize (engine);
	}
	perCall (state);
}

void updateReference (benchmark::State& state)
{
	kv::EqEngine engine;
	// Alternates the same two sets as the everything case, which gives the summary a like-for-like
	// ratio.
	const PlugParams variants[2] = {sixBands (0), sixBands (1)};
	int next = 0;
	for (auto _ : state)
	{
		recomputeEverything (engine, variants[next], kRate);
		next ^= 1;
		benchmark::DoNotOptimize (engine);
	}
	perCall (state);
}

//--- registration and summary

std::vector<SimdPath> availablePaths ()
{
	// sse2 is always listed; avx2 only when isSimdPathAvailable reports it on this CPU.
	std::vector<SimdPath> paths {SimdPath::sse2};
	if (kv::isSimdPathAvailable (SimdPath::avx2))
		paths.push_back (SimdPath::avx2);
	return paths;
}

std::string processName (const SampleSize& size, Setting setting, const std::string& variant,
                         int32 frames)
{
	// For example: process/32-bit/six bands/avx2/512.
	return std::string ("process/") + size.name + "/" + settingName (setting) + "/" + variant + "/" +
	       std::to_string (frames);
}

std::string automationName (const std::string& variant, bool automated)
{
	// For example: automation/sse2/all 25 change.
	return "automation/" + variant + (automated ? "/all 25 change" : "/no change");
}

std::string updateName (const char* variant)
{
	return std::string ("updateCoefficients/") + variant;
}

struct NamedUpdateCase
{
	UpdateCase which;
	const char* name;
};
// The names serve both the registration and the summary's lookups.
constexpr NamedUpdateCase kUpdateCases[] = {{UpdateCase::unchanged, "unchanged"},
                                            {UpdateCase::oneValue, "one value changes"},
                                            {UpdateCase::everything, "every value changes"}};

void registerAll ()
{
	const auto add = [] (const std::string& name, std::function<void (benchmark::State&)> run) {
		// Each benchmark runs through the copy of run held by the registered lambda.
		benchmark::RegisterBenchmark (name.c_str (), [run] (benchmark::State& state) { run (state); });
	};
	for (const Setting setting : {Setting::sixBands, Setting::defaults, Setting::bypass})
		for (const SampleSize& size : kSampleSizes)
			for (const int32 frames : kFrameCounts)
			{
				// For every setting, size and frame count, the reference is registered first, then
				// each available path.
				add (processName (size, setting, "reference", frames), [=] (benchmark::State& state) {
					processReference (state, size, setting, frames);
				});
				for (const SimdPath path : availablePaths ())
					add (processName (size, setting, pathName (path), frames),
					     [=] (benchmark::State& state) {
						     processShipped (state, size, setting, path, frames);
					     });
			}

	for (const bool automated : {false, true})
	{
		add (automationName ("reference", automated),
		     [=] (benchmark::State& state) { automationReference (state, automated); });
		for (const SimdPath path : availablePaths ())
			add (automationName (pathName (path), automated),
			     [=] (benchmark::State& state) { automationShipped (state, path, automated); });
	}

	for (const Silence which : {Silence::unflagged, Silence::ringing, Silence::rungOut})
		add (silenceName (which), [=] (benchmark::State& state) { silenceShipped (state, which); });

	// The figure that the summary divides the other update figures by.
	add (updateName ("full recomputation"), updateReference);
	for (const NamedUpdateCase& update : kUpdateCases)
		add (updateName (update.name),
		     [which = update.which] (benchmark::State& state) { updateShipped (state, which); });
}

/** Prints the figures in ns and their ratios as markdown tables. */
class SummaryReporter : public kvbench::FigureReporter
{
public:
	// The counters are in seconds; scaling by 1e9 stores nanoseconds.
	SummaryReporter () : FigureReporter ({"ns_per_frame", "ns_per_call"}, 1e9) {}

	void printSummary () const
	{
		const auto paths = availablePaths ();
		std::printf ("\n### Sample path, ns per stereo frame (ratio to the reference order)\n\n");
		std::printf ("| setting | samples | frames | reference order |");
		for (const SimdPath path : paths)
			std::printf (" shipped, %s |", pathName (path));
		std::printf ("\n|---|---|---|---|");
		for (size_t i = 0; i < paths.size (); ++i)
			std::printf ("---|");
		std::printf ("\n");
		for (const Setting setting : {Setting::sixBands, Setting::defaults, Setting::bypass})
			for (const SampleSize& size : kSampleSizes)
				for (const int32 frames : kFrameCounts)
				{
					const double* reference = find (processName (size, setting, "reference", frames));
					// A row needs the reference figure; without it, the shipped figures for that
					// row are left out too.
					if (!reference)
						continue;
					std::printf ("| %s | %s | %d | %.2f |", settingName (setting), size.name, frames,
					             *reference);
					for (const SimdPath path : paths)
						printRatio (find (processName (size, setting, pathName (path), frames)),
						            reference);
					std::printf ("\n");
				}
		std::printf ("\nThe shipped figures go through process(), with its checks of parameter "
		             "changes, silence and bypass; the reference order runs its sample loops only. "
		             "The module runs the fastest path the CPU has.\n");

		std::printf ("\n### %d-frame blocks, 32-bit, six bands, ns per stereo frame\n\n",
		             kAutomationFrames);
		std::printf ("| path | no change | all 25 parameters change | ratio |\n|---|---|---|---|\n");
		std::vector<std::string> variants {"reference"};
		for (const SimdPath path : paths)
			variants.push_back (pathName (path));
		for (const std::string& variant : variants)
		{
			const double* still = find (automationName (variant, false));
			const double* automated = find (automationName (variant, true));
			if (!still || !automated)
				continue;
			std::printf ("| %s | %.2f | %.2f | %.2f |\n", variant.c_str (), *still, *automated,
			             *automated / *still);
		}
		std::printf ("\nWith changes, every block carries all 25 parameters with new values (one "
		             "coefficient update each); the ratio is to the same block without changes.\n");

		std::printf ("\n### %d-frame blocks of zeros, 32-bit, six bands, ns per stereo frame\n\n",
		             kAutomationFrames);
		std::printf ("| block | ns | ratio to unflagged |\n|---|---|---|\n");
		// May be null when filtered out; the ratio column then shows 0.00.
		const double* unflagged = find (silenceName (Silence::unflagged));
		for (const Silence which : {Silence::unflagged, Silence::ringing, Silence::rungOut})
			if (const double* figure = find (silenceName (which)))
				std::printf ("| %s | %.2f | %.2f |\n", silenceName (which), *figure,
				             unflagged ? *figure / *unflagged : 0.0);
		std::printf ("\nOnly blocks the host flags silent look at the filter state; an unflagged "
		             "block takes the same path as before.\n");

		std::printf ("\n### updateCoefficients, ns per call (ratio to a full recomputation)\n\n");
		std::printf ("| case | ns | ratio |\n|---|---|---|\n");
		const double* full = find (updateName ("full recomputation"));
		// Without this figure, the ratio cells below stay empty.
		if (full)
			std::printf ("| full recomputation (reference) | %.1f | 1.00 |\n", *full);
		for (const NamedUpdateCase& update : kUpdateCases)
			if (const double* figure = find (updateName (update.name)))
			{
				std::printf ("| %s | %.1f |", update.name, *figure);
				if (full)
					std::printf (" %.3f |\n", *figure / *full);
				else
					std::printf (" |\n");
			}
	}

private:
	static void printRatio (const double* figure, const double* reference)
	{
		// A figure of 2.0 against a reference of 4.0 prints 2.00 (0.50); a missing figure leaves
		// the cell empty.
		if (figure && reference)
			std::printf (" %.2f (%.2f) |", *figure, *figure / *reference);
		else
			std::printf (" |");
	}
};

} // namespace

int main (int argc, char** argv)
{
	benchmark::Initialize (&argc, argv);
	if (benchmark::ReportUnrecognizedArguments (argc, argv))
		return 1;
	// Registration comes after Initialize and before the run, so command-line filters apply to
	// these names.
	registerAll ();
	SummaryReporter reporter;
	benchmark::RunSpecifiedBenchmarks (&reporter);
	// Printed after the run, once ReportRuns has stored every figure.
	reporter.printSummary ();
	benchmark::Shutdown ();
	return 0;
}
