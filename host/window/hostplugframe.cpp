/*
 * Checks each resize request before the host's callback applies it. On Linux, a query of the frame
 * for IRunLoop is answered with the stored run loop.
 */
#include "hostplugframe.h"

namespace kvhost {

HostPlugFrame::HostPlugFrame (ResizeWindow resizeWindow, FUnknown* runLoop)
: resizeWindow (std::move (resizeWindow)), runLoop (runLoop)
{
}

tresult PLUGIN_API HostPlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
	// An empty or inverted rectangle never reaches the window.
	if (!view || !newSize || newSize->getWidth () <= 0 || newSize->getHeight () <= 0)
		return kInvalidArgument;
	return resizeWindow (view, newSize);
}

tresult PLUGIN_API HostPlugFrame::queryInterface (const TUID iid, void** obj)
{
	QUERY_INTERFACE (iid, obj, IPlugFrame::iid, IPlugFrame)
#if SMTG_OS_LINUX
	if (runLoop && FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
		return runLoop->queryInterface (iid, obj);
#endif
	return FObject::queryInterface (iid, obj);
}

} // namespace kvhost
