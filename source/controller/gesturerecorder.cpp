/*
 * Counts the open brackets of each parameter and keeps the value from its first begin; a repeated
 * begin only raises the count. end closes one bracket and, once no count is above zero, reports
 * every touched parameter whose current value differs from its first value, then forgets them all.
 */
#include "controller/gesturerecorder.h"

#include <algorithm>

namespace kv {

void GestureRecorder::begin (Steinberg::Vst::ParamID id, double value)
{
	auto found = std::find_if (touched.begin (), touched.end (), [id] (const Touched& t) { return t.id == id; });
	if (found == touched.end ())
		touched.push_back ({id, value, 1});
	else
		++found->open;
}

bool GestureRecorder::end (Steinberg::Vst::ParamID id, const ValueOf& valueOf, std::vector<ParameterChange>& changes)
{
	auto found = std::find_if (touched.begin (), touched.end (), [id] (const Touched& t) { return t.id == id; });
	if (found == touched.end () || found->open == 0)
		return false;
	--found->open;
	if (std::any_of (touched.begin (), touched.end (), [] (const Touched& t) { return t.open > 0; }))
		return false;
	changes.clear ();
	for (const Touched& t : touched)
	{
		const double after = valueOf (t.id);
		if (after != t.before)
			changes.push_back ({t.id, t.before, after});
	}
	touched.clear ();
	return true;
}

} // namespace kv
