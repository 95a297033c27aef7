/*
 * Keeps the undo list as a deque with a cursor: entries before the cursor can be undone and those
 * from it on redone. add cuts off the redo tail, then either folds a one-parameter edit into the
 * last entry or appends it, dropping the oldest beyond kCapacity. stepBack and stepForward move
 * the cursor and clear lastAdded, so that no run spans an undo or redo.
 */
#include "controller/gesturehistory.h"

namespace kv {

void GestureHistory::add (HistoryEntry entry, Clock::time_point when)
{
	entries.erase (entries.begin () + static_cast<std::ptrdiff_t> (cursor), entries.end ());
	if (!joinRun (entry, when))
		entries.push_back (std::move (entry));
	if (entries.size () > kCapacity)
		entries.pop_front ();
	cursor = entries.size ();
	lastAdded = when;
}

bool GestureHistory::joinRun (const HistoryEntry& entry, Clock::time_point when)
{
	if (entries.empty () || !entry.joinsRuns || entry.changes.size () != 1 || when - lastAdded > kRunGap)
		return false;
	HistoryEntry& last = entries.back ();
	if (!last.joinsRuns || last.changes.size () != 1 || last.changes[0].id != entry.changes[0].id)
		return false;
	// Only after moves while before keeps the run's first value: edits 0.2→0.3 then 0.3→0.4 leave
	// one entry 0.2→0.4.
	last.changes[0].after = entry.changes[0].after;
	// A run that ends where it began changed nothing.
	if (last.changes[0].after == last.changes[0].before)
		entries.pop_back ();
	return true;
}

const HistoryEntry* GestureHistory::stepBack ()
{
	if (!canUndo ())
		return nullptr;
	// An undo ends a run: the next notch starts an entry of its own.
	lastAdded = Clock::time_point ();
	return &entries[--cursor];
}

const HistoryEntry* GestureHistory::stepForward ()
{
	if (!canRedo ())
		return nullptr;
	lastAdded = Clock::time_point ();
	return &entries[cursor++];
}

void GestureHistory::clear ()
{
	entries.clear ();
	cursor = 0;
	lastAdded = Clock::time_point ();
}

} // namespace kv
