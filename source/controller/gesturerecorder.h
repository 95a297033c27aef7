// Follows the editor's edit brackets (beginEdit ... endEdit, nested or overlapping for the
// parameters one gesture moves together) and gathers them into one gesture: the value of each
// parameter when its first bracket opened, until the last bracket closes.
#pragma once

#include "controller/gesturehistory.h"

#include <functional>
#include <vector>

namespace kv {

class GestureRecorder
{
public:
	using ValueOf = std::function<double (Steinberg::Vst::ParamID)>;

	/** A bracket opens; value is the parameter's value before the edit. */
	void begin (Steinberg::Vst::ParamID id, double value);
	/** A bracket closes. When it was the last open one, returns true and fills changes with the
	    gesture's parameters whose value moved (after values from valueOf). A close without an
	    open bracket is ignored. */
	bool end (Steinberg::Vst::ParamID id, const ValueOf& valueOf, std::vector<ParameterChange>& changes);
	/** Forgets the open gesture (its values were replaced from outside). */
	void reset () { touched.clear (); }

private:
	struct Touched
	{
		Steinberg::Vst::ParamID id;
		double before;
		int open;
	};
	std::vector<Touched> touched;
};

} // namespace kv
