/*
 * Keeps three lists that runOnce serves: view event handlers with their descriptors, view timers
 * with their next due time, and the host's own descriptor watches. Each pass polls all descriptors
 * once, with a timeout that ends at the earliest due timer, calls what became readable, then calls
 * each timer whose time has come. A handler can be registered only once; registering it again
 * returns kInvalidArgument.
 */
#include "pollrunloop.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace kvhost {

tresult PLUGIN_API PollRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
	if (!handler || fd < 0 || isRegistered (handler))
		return kInvalidArgument;
	handlers.push_back ({handler, fd});
	return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
	const auto end = std::remove_if (handlers.begin (), handlers.end (),
	                                 [handler] (const EventHandler& h) { return h.handler == handler; });
	// remove_if returns end only when nothing matched, so kResultFalse tells the caller the
	// handler was unknown.
	if (end == handlers.end ())
		return kResultFalse;
	handlers.erase (end, handlers.end ());
	return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
	// A zero interval is refused, since it would be due on every pass.
	if (!handler || milliseconds == 0 || isRegistered (handler))
		return kInvalidArgument;
	const auto interval = std::chrono::milliseconds (milliseconds);
	timers.push_back ({handler, interval, Clock::now () + interval});
	return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
	const auto end =
	    std::remove_if (timers.begin (), timers.end (), [handler] (const Timer& t) { return t.handler == handler; });
	if (end == timers.end ())
		return kResultFalse;
	timers.erase (end, timers.end ());
	return kResultTrue;
}

void PollRunLoop::watch (int fd, std::function<void ()> onReadable)
{
	// Watching a descriptor again replaces its callback instead of adding a second one.
	unwatch (fd);
	watches.push_back ({fd, std::move (onReadable)});
}

void PollRunLoop::unwatch (int fd)
{
	watches.erase (std::remove_if (watches.begin (), watches.end (), [fd] (const Watch& w) { return w.fd == fd; }),
	               watches.end ());
}

bool PollRunLoop::isRegistered (const Linux::IEventHandler* handler) const
{
	return std::any_of (handlers.begin (), handlers.end (),
	                    [handler] (const EventHandler& h) { return h.handler == handler; });
}

bool PollRunLoop::isRegistered (const Linux::ITimerHandler* handler) const
{
	return std::any_of (timers.begin (), timers.end (), [handler] (const Timer& t) { return t.handler == handler; });
}

void PollRunLoop::runOnce (int timeoutMs)
{
	// Sleep until the next timer is due, rounded up so that it is due on waking, or until the
	// caller's limit; with neither, until a descriptor is readable.
	int timeout = timeoutMs < 0 ? -1 : timeoutMs;
	if (!timers.empty ())
	{
		const auto next = std::min_element (timers.begin (), timers.end (),
		                                    [] (const Timer& a, const Timer& b) { return a.due < b.due; })->due;
		// A timer due in 2.3 ms gives a 3 ms wait, so it is due on waking; an overdue timer clamps
		// to 0.
		const auto untilDue = std::chrono::ceil<std::chrono::milliseconds> (next - Clock::now ()).count ();
		const int dueMs = static_cast<int> (std::clamp<decltype (untilDue)> (untilDue, 0, INT_MAX));
		// A caller limit of 50 ms and a timer due in 3 ms give a 3 ms wait.
		timeout = timeout < 0 ? dueMs : std::min (timeout, dueMs);
	}

	// Callbacks may register or unregister anything: serve copies, and skip what has gone.
	const auto handlersNow = handlers;
	const auto watchesNow = watches;
	std::vector<pollfd> fds;
	for (const EventHandler& h : handlersNow)
		fds.push_back ({h.fd, POLLIN, 0});
	for (const Watch& w : watchesNow)
		fds.push_back ({w.fd, POLLIN, 0});
	if (poll (fds.data (), fds.size (), timeout) > 0)
	{
		for (size_t i = 0; i < fds.size (); ++i)
		{
			// Hang-ups and errors count as readable too, so owners learn that a descriptor closed
			// or broke.
			if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
				continue;
			// fds was built with the handlers first, then the watches, so an index past the
			// handlers picks watch i minus their count.
			if (i < handlersNow.size ())
			{
				if (isRegistered (handlersNow[i].handler))
					handlersNow[i].handler->onFDIsSet (handlersNow[i].fd);
			}
			else
			{
				const Watch& w = watchesNow[i - handlersNow.size ()];
				const bool stillWatched = std::any_of (watches.begin (), watches.end (),
				                                       [&w] (const Watch& other) { return other.fd == w.fd; });
				if (stillWatched)
					w.onReadable ();
			}
		}
	}
	// Timers are served after every pass, whether poll returned early, timed out or failed.
	serveDueTimers ();
}

void PollRunLoop::serveDueTimers ()
{
	const auto now = Clock::now ();
	std::vector<IPtr<Linux::ITimerHandler>> due;
	for (Timer& timer : timers)
	{
		if (timer.due > now)
			continue;
		due.push_back (timer.handler);
		// The next due time counts from now, so a late timer fires once, not in a burst to catch
		// up.
		timer.due = now + timer.interval;
	}
	for (auto& handler : due)
		if (isRegistered (handler))
			handler->onTimer ();
}

void PollRunLoop::fireTimers ()
{
	// Unlike serveDueTimers, this leaves every due time as it was.
	std::vector<IPtr<Linux::ITimerHandler>> all;
	for (const Timer& timer : timers)
		all.push_back (timer.handler);
	for (auto& handler : all)
		if (isRegistered (handler))
			handler->onTimer ();
}

} // namespace kvhost
