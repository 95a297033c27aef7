// The processor's normalized parameter values: the engine's input, the content of the state
// stream, and the record the controller reads that stream into. Standard types only, so that
// every room of the plug-in can include it.
#pragma once

namespace kv {

constexpr int kNumBands = 6;

struct BandParams
{
	double gain = 0.5;
	double frequency = 0.5;
	// This decimal value (Q 3.2000002) is the processor's start value, not log10(3.2).
	double q = 0.50515;
	bool enabled = true;
};

struct PlugParams
{
	bool bypass = false;
	double level = 0.75;
	double range = 1.0;
	BandParams bands[kNumBands];
	// Driven by no parameter and read by no processing; carried through the state stream.
	double reservedValues[6] = {};
	bool reservedFlags[4] = {};
};

} // namespace kv
