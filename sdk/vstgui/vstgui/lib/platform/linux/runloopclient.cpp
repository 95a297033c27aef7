/*
 * Forwards the host run loop's descriptor and timer calls to two callbacks while both are
 * registered; detach, which the destructor also runs, unregisters whatever succeeded and drops
 * both callbacks.
 */
#include "vstgui/lib/platform/linux/runloopclient.h"

namespace VSTGUI {
namespace X11 {

using namespace Steinberg;

RunLoopClient::RunLoopClient (Linux::IRunLoop* runLoop, Callback onReadable, Callback onTimer)
: runLoop (runLoop), readable (std::move (onReadable)), timer (std::move (onTimer))
{
}

RunLoopClient::~RunLoopClient ()
{
	detach ();
}

bool RunLoopClient::attach (Linux::FileDescriptor fd, Linux::TimerInterval milliseconds)
{
	handlerRegistered = runLoop->registerEventHandler (this, fd) == kResultTrue;
	timerRegistered = runLoop->registerTimer (this, milliseconds) == kResultTrue;
	// Both registrations are tried even when the first one fails; detach undoes a partial success.
	if (handlerRegistered && timerRegistered)
		return true;
	detach ();
	return false;
}

void RunLoopClient::detach ()
{
	if (handlerRegistered)
		runLoop->unregisterEventHandler (this);
	if (timerRegistered)
		runLoop->unregisterTimer (this);
	handlerRegistered = false;
	timerRegistered = false;
	readable = nullptr;
	timer = nullptr;
}

void PLUGIN_API RunLoopClient::onFDIsSet (Linux::FileDescriptor)
{
	// Empty after detach, so late calls from the host do nothing.
	if (readable)
		readable ();
}

void PLUGIN_API RunLoopClient::onTimer ()
{
	if (timer)
		timer ();
}

} // namespace X11
} // namespace VSTGUI
