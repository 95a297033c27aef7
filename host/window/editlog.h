// The host's component handler for an editor session: prints every edit the controller
// reports, one line each, as "beginEdit ID", "performEdit ID VALUE", "endEdit ID", and passes
// the performed values on towards the processor.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "pendingedits.h"

namespace kvhost {

using namespace Steinberg;

class EditLog : public FObject, public Vst::IComponentHandler
{
public:
	/** forwarded: where performed values go on to the processor (not owned; may be null). */
	explicit EditLog (PendingEdits* forwarded = nullptr) : forwarded (forwarded) {}

	tresult PLUGIN_API beginEdit (Vst::ParamID id) override;
	tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized) override;
	tresult PLUGIN_API endEdit (Vst::ParamID id) override;
	tresult PLUGIN_API restartComponent (int32 flags) override;

	OBJ_METHODS (EditLog, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Vst::IComponentHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	PendingEdits* forwarded;
};

} // namespace kvhost
