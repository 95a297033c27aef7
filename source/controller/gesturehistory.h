// The user's gestures in the editor, as entries that undo and redo step through: each entry holds
// the parameters one gesture changed (before and after), for A/B compare gestures the compare
// slots before and after, and for preset loads the preset the bar showed before and after. It
// lives in the controller and is never part of the state.
#pragma once

#include "engine/plugparams.h"
#include "presets/presetlibrary.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace kv {

struct ParameterChange
{
	Steinberg::Vst::ParamID id;
	double before;
	double after;
};

/** The preset the preset bar names, and the parameter values with which it shows unmodified
    (for "no preset": the values of a fresh instance or of the last state the host loaded). */
struct ShownPreset
{
	PresetEntry entry;  // empty name: no preset
	PlugParams values;
};

/** The other A/B setting (the one that does not play) with the preset it shows, and which
    letter plays. */
struct CompareSlots
{
	PlugParams other;
	ShownPreset otherPreset;
	bool playingB = false;
};

struct HistoryEntry
{
	std::vector<ParameterChange> changes;
	std::optional<CompareSlots> compareBefore;
	std::optional<CompareSlots> compareAfter;
	std::optional<ShownPreset> presetBefore;
	std::optional<ShownPreset> presetAfter;
	/** An editor edit of one parameter: the next such edit of the same parameter soon after
	    (the notches of one wheel run) joins this entry. */
	bool joinsRuns = false;
};

class GestureHistory
{
public:
	using Clock = std::chrono::steady_clock;
	/** The oldest entries go beyond this many. */
	static constexpr std::size_t kCapacity = 200;
	/** Edits of one parameter closer together than this form one run. */
	static constexpr std::chrono::milliseconds kRunGap {700};

	/** Adds the entry after the current one, dropping whatever could have been redone. */
	void add (HistoryEntry entry, Clock::time_point when);
	/** The entry to undo (the cursor moves back over it), or null. */
	const HistoryEntry* stepBack ();
	/** The entry to redo (the cursor moves forward over it), or null. */
	const HistoryEntry* stepForward ();
	void clear ();

	bool canUndo () const { return cursor > 0; }
	bool canRedo () const { return cursor < entries.size (); }
	std::size_t size () const { return entries.size (); }
	const HistoryEntry& entry (std::size_t index) const { return entries[index]; }

private:
	/** Joins a run's next edit into the last entry; false when it starts an entry of its own. */
	bool joinRun (const HistoryEntry& entry, Clock::time_point when);

	std::deque<HistoryEntry> entries;
	std::size_t cursor = 0;
	Clock::time_point lastAdded;
};

} // namespace kv
