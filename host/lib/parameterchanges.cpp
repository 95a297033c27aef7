/*
 * Implements the host side of parameter changes for a process call: ParameterChanges keeps one
 * ParameterValueQueue per parameter id, in the order ids were first added, and add finds or
 * creates that queue and appends a point. Points stay in the order they are added, not sorted by
 * offset. Queue pointers handed out point into a std::vector, so adding a new queue or calling
 * clear invalidates them.
 */
#include "parameterchanges.h"

namespace kvhost {

tresult PLUGIN_API ParameterValueQueue::getPoint (int32 index, int32& sampleOffset,
                                                  Vst::ParamValue& value)
{
	if (index < 0 || index >= getPointCount ())
		return kResultFalse;
	sampleOffset = points[static_cast<size_t> (index)].offset;
	value = points[static_cast<size_t> (index)].value;
	return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value,
                                                  int32& index)
{
	// The new point's index is the count before it is appended, so the first point gets 0.
	index = getPointCount ();
	points.push_back ({sampleOffset, value});
	return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::queryInterface (const TUID _iid, void** obj)
{
	QUERY_INTERFACE (_iid, obj, FUnknown::iid, Vst::IParamValueQueue)
	QUERY_INTERFACE (_iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
	*obj = nullptr;
	return kNoInterface;
}

void ParameterChanges::add (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset)
{
	int32 index = 0;
	if (auto* queue = addParameterData (id, index))
		queue->addPoint (sampleOffset, value, index);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
	if (index < 0 || index >= getParameterCount ())
		return nullptr;
	return &queues[static_cast<size_t> (index)];
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id,
                                                                      int32& index)
{
	// Linear search by id: a repeated id reuses its queue and reports its existing index instead
	// of adding a second queue.
	for (size_t i = 0; i < queues.size (); ++i)
	{
		if (queues[i].getParameterId () == id)
		{
			index = static_cast<int32> (i);
			return &queues[i];
		}
	}
	index = getParameterCount ();
	queues.emplace_back (id);
	return &queues.back ();
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID _iid, void** obj)
{
	QUERY_INTERFACE (_iid, obj, FUnknown::iid, Vst::IParameterChanges)
	QUERY_INTERFACE (_iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
	*obj = nullptr;
	return kNoInterface;
}

} // namespace kvhost
