// The parameter changes a host hands to IAudioProcessor::process: one queue per parameter,
// each a list of (sample offset, normalized value) points.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace kvhost {

using namespace Steinberg;

/** Objects of these classes live on the host's side (on the stack or as members); reference
    counting is not used for their lifetime. */
class ParameterValueQueue final : public Vst::IParamValueQueue
{
public:
	explicit ParameterValueQueue (Vst::ParamID id) : id (id) {}

	Vst::ParamID PLUGIN_API getParameterId () SMTG_OVERRIDE { return id; }
	int32 PLUGIN_API getPointCount () SMTG_OVERRIDE { return static_cast<int32> (points.size ()); }
	tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset,
	                             Vst::ParamValue& value) SMTG_OVERRIDE;
	tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value,
	                             int32& index) SMTG_OVERRIDE;

	tresult PLUGIN_API queryInterface (const TUID _iid, void** obj) SMTG_OVERRIDE;
	uint32 PLUGIN_API addRef () SMTG_OVERRIDE { return 1; }
	uint32 PLUGIN_API release () SMTG_OVERRIDE { return 1; }

private:
	struct Point
	{
		int32 offset;
		Vst::ParamValue value;
	};
	Vst::ParamID id;
	std::vector<Point> points;
};

class ParameterChanges final : public Vst::IParameterChanges
{
public:
	/** Adds a point to the parameter's queue, creating the queue on first use. */
	void add (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset = 0);
	void clear () { queues.clear (); }
	bool empty () const { return queues.empty (); }

	int32 PLUGIN_API getParameterCount () SMTG_OVERRIDE { return static_cast<int32> (queues.size ()); }
	Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) SMTG_OVERRIDE;
	Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id,
	                                                    int32& index) SMTG_OVERRIDE;

	tresult PLUGIN_API queryInterface (const TUID _iid, void** obj) SMTG_OVERRIDE;
	uint32 PLUGIN_API addRef () SMTG_OVERRIDE { return 1; }
	uint32 PLUGIN_API release () SMTG_OVERRIDE { return 1; }

private:
	std::vector<ParameterValueQueue> queues;
};

} // namespace kvhost
