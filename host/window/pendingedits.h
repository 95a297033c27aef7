// The controller's performed values on their way to the processor, as a host carries them: the
// editor's thread adds them, the audio thread takes them into the next block's parameter changes.
#pragma once

#include "parameterchanges.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kvhost {

class PendingEdits
{
public:
	void add (Vst::ParamID id, Vst::ParamValue value);
	/** Moves every value added since the last call into the changes, oldest first. */
	void moveInto (ParameterChanges& changes);

private:
	std::mutex mutex;
	std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> values;
};

} // namespace kvhost
