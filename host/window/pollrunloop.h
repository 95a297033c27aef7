// A host's run loop for Linux editors: it watches file descriptors with poll() and calls the
// timers that views register through Steinberg::Linux::IRunLoop, all on the calling thread.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

namespace kvhost {

using namespace Steinberg;

class PollRunLoop : public FObject, public Linux::IRunLoop
{
public:
	tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
	tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override;
	tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
	tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override;

	/** The host's own interest in a file descriptor. */
	void watch (int fd, std::function<void ()> onReadable);
	void unwatch (int fd);

	/** Waits up to timeoutMs (without limit when negative) for a readable descriptor or a due
	    timer and serves what is ready. */
	void runOnce (int timeoutMs);
	/** Calls every registered timer now, whether due or not. */
	void fireTimers ();

	size_t eventHandlerCount () const { return handlers.size (); }
	size_t timerCount () const { return timers.size (); }

	OBJ_METHODS (PollRunLoop, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::IRunLoop)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	using Clock = std::chrono::steady_clock;

	struct EventHandler
	{
		IPtr<Linux::IEventHandler> handler;
		Linux::FileDescriptor fd;
	};
	struct Timer
	{
		IPtr<Linux::ITimerHandler> handler;
		Clock::duration interval;
		Clock::time_point due;
	};
	struct Watch
	{
		int fd;
		std::function<void ()> onReadable;
	};

	bool isRegistered (const Linux::IEventHandler* handler) const;
	bool isRegistered (const Linux::ITimerHandler* handler) const;
	void serveDueTimers ();

	std::vector<EventHandler> handlers;
	std::vector<Timer> timers;
	std::vector<Watch> watches;
};

} // namespace kvhost
