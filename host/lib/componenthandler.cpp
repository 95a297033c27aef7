/*
 * Records each IComponentHandler callback as a Call appended to calls in arrival order and answers
 * every one with kResultOk, so the sequence of edits and restarts can be checked afterwards;
 * fields a kind does not use are zero. addRef and release always return 1 and free nothing, so the
 * handler must outlive whatever holds it.
 */
#include "componenthandler.h"

namespace kvhost {

tresult PLUGIN_API RecordingComponentHandler::beginEdit (Vst::ParamID id)
{
	calls.push_back ({Kind::beginEdit, id, 0.0, 0});
	return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit (Vst::ParamID id,
                                                           Vst::ParamValue valueNormalized)
{
	calls.push_back ({Kind::performEdit, id, valueNormalized, 0});
	return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit (Vst::ParamID id)
{
	calls.push_back ({Kind::endEdit, id, 0.0, 0});
	return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent (int32 flags)
{
	calls.push_back ({Kind::restartComponent, 0, 0.0, flags});
	return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface (const TUID _iid, void** obj)
{
	QUERY_INTERFACE (_iid, obj, FUnknown::iid, Vst::IComponentHandler)
	QUERY_INTERFACE (_iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
	*obj = nullptr;
	return kNoInterface;
}

} // namespace kvhost
