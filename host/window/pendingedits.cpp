/*
 * A mutex-guarded list: add appends under the lock, and moveInto copies everything into a block's
 * changes and empties the list in one locked step.
 */
#include "pendingedits.h"

namespace kvhost {

void PendingEdits::add (Vst::ParamID id, Vst::ParamValue value)
{
	std::lock_guard<std::mutex> lock (mutex);
	values.emplace_back (id, value);
}

void PendingEdits::moveInto (ParameterChanges& changes)
{
	std::lock_guard<std::mutex> lock (mutex);
	for (const auto& value : values)
		changes.add (value.first, value.second);
	values.clear ();
}

} // namespace kvhost
