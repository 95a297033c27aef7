// The blocks the real-time check plays: a seeded, repeatable mix of the situations in which a
// processor takes paths it rarely takes otherwise.
#pragma once

#include "parameterchanges.h"
#include "parametersettings.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace kvrt {

using namespace Steinberg;

struct Block
{
	int32 frames = 0;
	bool inPlace = false;
	/** Peak of the input noise; at 0 every input channel is zero and flagged silent. */
	double amplitude = 0.0;
	kvhost::ParameterChanges changes;
	/** A listen request the main thread sends once the audio thread has reached this block:
	    a band index, or -1 for none. */
	std::optional<int> listen;
};

/** What the program may change, from the plug-in's controller and the command line. */
struct ProgramParameters
{
	std::vector<Vst::ParamID> automatable;
	bool hasBypass = false;
	Vst::ParamID bypass = 0;
	/** Settings that make the processor ring (a narrow boost), played before silence. */
	std::vector<kvhost::ParameterSetting> resonant;
	/** Bands the main thread asks to hear on their own (0: no listen requests). */
	int listenBands = 0;
};

class BlockProgramWriter
{
public:
	BlockProgramWriter (const ProgramParameters& parameters, int32 maxFrames, uint32_t seed);

	/** The next blocks, at least count of them: runs of automation, loud resonant blocks
	    followed by silence, long silence, bypass switched on and off again, and listening to
	    bands on and off. */
	std::vector<Block> write (int count);

	/** A normalized value in [0, 1]. */
	double normalizedValue ();

private:
	void writeAutomation ();
	void writeRingOut ();
	void writeLongSilence ();
	void writeBypassRun ();
	void writeListenRun ();

	Block& append (double amplitude);
	int randomInt (int low, int high);
	int32 randomFrames ();
	/** Mostly a value in [0, 1], often NaN, a value beyond either end or exactly 0 or 1. */
	double automationValue ();

	const ProgramParameters& parameters;
	int32 maxFrames;
	std::mt19937 random;
	std::vector<Block> blocks;
};

} // namespace kvrt
