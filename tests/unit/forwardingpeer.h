// One end of a processor's and a controller's connection as a host makes it: hands every message
// on to the other side (the controller, or the processor). Tests, benchmarks and the editor
// render connect to it.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace kvtest {

class ForwardingPeer : public Steinberg::FObject, public Steinberg::Vst::IConnectionPoint
{
public:
	explicit ForwardingPeer (Steinberg::Vst::IConnectionPoint& receiver) : receiver (receiver) {}

	Steinberg::tresult PLUGIN_API connect (IConnectionPoint*) override { return Steinberg::kResultOk; }
	Steinberg::tresult PLUGIN_API disconnect (IConnectionPoint*) override { return Steinberg::kResultOk; }
	Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
	{
		return receiver.notify (message);
	}

	OBJ_METHODS (ForwardingPeer, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Steinberg::Vst::IConnectionPoint)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	Steinberg::Vst::IConnectionPoint& receiver;
};

} // namespace kvtest
