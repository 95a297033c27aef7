// The host's side of a controller's edits: records every beginEdit, performEdit, endEdit and
// restartComponent call in order.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <vector>

namespace kvhost {

using namespace Steinberg;

class RecordingComponentHandler : public Vst::IComponentHandler
{
public:
	enum class Kind
	{
		beginEdit,
		performEdit,
		endEdit,
		restartComponent
	};

	struct Call
	{
		Kind kind;
		Vst::ParamID id;
		Vst::ParamValue value;  // performEdit only
		int32 flags;            // restartComponent only
	};

	std::vector<Call> calls;

	tresult PLUGIN_API beginEdit (Vst::ParamID id) SMTG_OVERRIDE;
	tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
	tresult PLUGIN_API endEdit (Vst::ParamID id) SMTG_OVERRIDE;
	tresult PLUGIN_API restartComponent (int32 flags) SMTG_OVERRIDE;

	tresult PLUGIN_API queryInterface (const TUID _iid, void** obj) SMTG_OVERRIDE;
	uint32 PLUGIN_API addRef () SMTG_OVERRIDE { return 1; }
	uint32 PLUGIN_API release () SMTG_OVERRIDE { return 1; }
};

} // namespace kvhost
