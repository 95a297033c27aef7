// A component handler that records the edits a controller sends, in order, as "b3", "p3", "e3"
// (begin, perform, end for parameter 3), with the performed values beside them.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <vector>

namespace kvtest {

class EditRecorder : public Steinberg::Vst::IComponentHandler
{
public:
	using ParamID = Steinberg::Vst::ParamID;
	using ParamValue = Steinberg::Vst::ParamValue;
	using tresult = Steinberg::tresult;

	tresult PLUGIN_API beginEdit (ParamID id) override { return log ("b" + std::to_string (id)); }
	tresult PLUGIN_API performEdit (ParamID id, ParamValue value) override
	{
		performed.push_back (value);
		return log ("p" + std::to_string (id));
	}
	tresult PLUGIN_API endEdit (ParamID id) override { return log ("e" + std::to_string (id)); }
	tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }
	tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
	{
		QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
		QUERY_INTERFACE (iid, obj, Steinberg::Vst::IComponentHandler::iid, Steinberg::Vst::IComponentHandler)
		*obj = nullptr;
		return Steinberg::kNoInterface;
	}
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

	std::vector<std::string> calls;
	std::vector<ParamValue> performed;

private:
	tresult log (const std::string& call)
	{
		calls.push_back (call);
		return Steinberg::kResultOk;
	}
};

} // namespace kvtest
