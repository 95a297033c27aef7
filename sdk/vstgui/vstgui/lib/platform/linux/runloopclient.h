// The editor's registration with the host's Linux run loop: one file descriptor to watch and
// one timer. The host keeps its own references to the handler, so detaching also silences it.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <functional>

namespace VSTGUI {
namespace X11 {

class RunLoopClient : public Steinberg::FObject,
                      public Steinberg::Linux::IEventHandler,
                      public Steinberg::Linux::ITimerHandler
{
public:
	using Callback = std::function<void ()>;

	RunLoopClient (Steinberg::Linux::IRunLoop* runLoop, Callback onReadable, Callback onTimer);
	~RunLoopClient () override;

	/** Registers the handler for fd and the timer; false when the run loop refuses either. */
	bool attach (Steinberg::Linux::FileDescriptor fd, Steinberg::Linux::TimerInterval milliseconds);
	/** Unregisters both; later calls from the host reach nothing. */
	void detach ();

	void PLUGIN_API onFDIsSet (Steinberg::Linux::FileDescriptor fd) override;
	void PLUGIN_API onTimer () override;

	OBJ_METHODS (RunLoopClient, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Steinberg::Linux::IEventHandler)
		DEF_INTERFACE (Steinberg::Linux::ITimerHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
	Callback readable;
	Callback timer;
	bool handlerRegistered {false};
	bool timerRegistered {false};
};

} // namespace X11
} // namespace VSTGUI
