// The controller's end of a processor's connection as a host makes it: hands every message on
// to the controller. Tests, benchmarks and the editor render connect a processor to it.
#pragma once

#include "controller/plugcontroller.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace kvtest {

class ForwardingPeer : public Steinberg::FObject, public Steinberg::Vst::IConnectionPoint
{
public:
	explicit ForwardingPeer (kv::PlugController& controller) : controller (controller) {}

	Steinberg::tresult PLUGIN_API connect (IConnectionPoint*) override { return Steinberg::kResultOk; }
	Steinberg::tresult PLUGIN_API disconnect (IConnectionPoint*) override { return Steinberg::kResultOk; }
	Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
	{
		return controller.notify (message);
	}

	OBJ_METHODS (ForwardingPeer, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Steinberg::Vst::IConnectionPoint)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	kv::PlugController& controller;
};

} // namespace kvtest
