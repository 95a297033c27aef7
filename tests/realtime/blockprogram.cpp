/*
 * Builds a seeded, repeatable list of audio blocks for the real-time check. write keeps drawing an
 * episode kind until at least count blocks exist. Each episode adds blocks through append, which
 * gives every block a random frame count and in-place flag, and then sets parameter changes, a
 * listen request or an amplitude on them. All draws come from the one mt19937, so the same seed,
 * parameters and calls give the same program.
 */
#include "blockprogram.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace kvrt {

namespace {

constexpr double kQuiet = 0.25;
constexpr double kLoud = 1.0;
constexpr double kSilent = 0.0;

} // namespace

BlockProgramWriter::BlockProgramWriter (const ProgramParameters& parameters, int32 maxFrames,
                                        uint32_t seed)
: parameters (parameters), maxFrames (maxFrames), random (seed)
{
}

std::vector<Block> BlockProgramWriter::write (int count)
{
	while (static_cast<int> (blocks.size ()) < count)
	{
		// Out of ten draws, four give automation, two ring-out, one long silence, two a listen run
		// and one bypass. A listen or bypass draw with nothing to change appends nothing, so the
		// loop just draws again.
		switch (randomInt (0, 9))
		{
			case 0:
			case 1:
			case 2:
			case 3: writeAutomation (); break;
			case 4:
			case 5: writeRingOut (); break;
			case 6: writeLongSilence (); break;
			case 7:
			case 8:
				if (parameters.listenBands > 0)
					writeListenRun ();
				break;
			default:
				if (parameters.hasBypass)
					writeBypassRun ();
		}
	}
	// An episode can overshoot count, so more blocks than asked may come back; exchange also
	// leaves blocks empty for the next call.
	return std::exchange (blocks, {});
}

void BlockProgramWriter::writeAutomation ()
{
	for (int count = randomInt (8, 32); count > 0; --count)
	{
		Block& block = append (kQuiet);
		for (Vst::ParamID id : parameters.automatable)
		{
			// Each automatable parameter changes in about one block in four.
			if (randomInt (0, 3) != 0)
				continue;
			std::vector<int32> offsets (static_cast<size_t> (randomInt (1, 3)));
			for (int32& offset : offsets)
				offset = randomInt (0, std::max (block.frames - 1, 0));
			// Changes go in with their offsets in ascending order.
			std::sort (offsets.begin (), offsets.end ());
			for (int32 offset : offsets)
				block.changes.add (id, automationValue (), offset);
		}
	}
}

void BlockProgramWriter::writeRingOut ()
{
	Block& first = append (kLoud);
	for (const kvhost::ParameterSetting& setting : parameters.resonant)
		first.changes.add (setting.id, setting.normalized);
	if (parameters.hasBypass)
		first.changes.add (parameters.bypass, 0.0);
	for (int count = randomInt (0, 2); count > 0; --count)
		append (kLoud);
	for (int count = randomInt (2, 8); count > 0; --count)
		append (kSilent);
}

void BlockProgramWriter::writeLongSilence ()
{
	for (int count = randomInt (32, 96); count > 0; --count)
		append (kSilent);
}

void BlockProgramWriter::writeBypassRun ()
{
	Block& on = append (kQuiet);
	on.changes.add (parameters.bypass, 1.0, randomInt (0, std::max (on.frames - 1, 0)));
	for (int count = randomInt (4, 16); count > 0; --count)
		append (randomInt (0, 3) == 0 ? kSilent : kQuiet);
	Block& off = append (kQuiet);
	off.changes.add (parameters.bypass, 0.0, randomInt (0, std::max (off.frames - 1, 0)));
}

void BlockProgramWriter::writeListenRun ()
{
	// A few blocks a band, sometimes straight on to another band, with automation, silence
	// and bypass among them; then nobody listens.
	for (int bands = randomInt (1, 3); bands > 0; --bands)
	{
		// Only reached when listenBands > 0, so the range is never empty.
		append (kQuiet).listen = randomInt (0, parameters.listenBands - 1);
		for (int count = randomInt (1, 6); count > 0; --count)
		{
			switch (randomInt (0, 4))
			{
				case 0: writeAutomation (); break;
				case 1: append (kSilent); break;
				case 2:
					if (parameters.hasBypass)
						writeBypassRun ();
					break;
				default: append (kQuiet);
			}
		}
	}
	append (kQuiet).listen = -1;
}

Block& BlockProgramWriter::append (double amplitude)
{
	Block& block = blocks.emplace_back ();
	block.frames = randomFrames ();
	block.inPlace = randomInt (0, 1) == 1;
	block.amplitude = amplitude;
	return block;
}

int BlockProgramWriter::randomInt (int low, int high)
{
	return std::uniform_int_distribution<int> (low, high) (random);
}

int32 BlockProgramWriter::randomFrames ()
{
	// One draw in sixteen each forces 0, 1 or maxFrames frames; the rest are uniform in [1,
	// maxFrames].
	switch (randomInt (0, 15))
	{
		case 0: return 0;
		case 1: return 1;
		case 2: return maxFrames;
		default: return randomInt (1, maxFrames);
	}
}

double BlockProgramWriter::normalizedValue ()
{
	return std::uniform_real_distribution<double> (0.0, 1.0) (random);
}

double BlockProgramWriter::automationValue ()
{
	static constexpr double kEdges[] = {
	    std::numeric_limits<double>::quiet_NaN (), -0.5, -std::numeric_limits<double>::infinity (),
	    1.5, std::numeric_limits<double>::infinity (), 0.0, 1.0};
	// One value in four is an edge case from the table.
	if (randomInt (0, 3) == 0)
		return kEdges[randomInt (0, static_cast<int> (std::size (kEdges)) - 1)];
	return normalizedValue ();
}

} // namespace kvrt
