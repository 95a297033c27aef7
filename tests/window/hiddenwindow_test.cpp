// The editor's X11 window tells its frame when nothing drawn would show: while the host's window
// is unmapped, as minimising it does, the frame draws nothing, and once the host maps it again
// the frame draws again. X tells a window nothing when only a window it lies in changes.
#include "pollrunloop.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/linux/x11frame.h"

#include <gtest/gtest.h>
// After the test framework, whose names Xlib's macros (None, Bool) would hit.
#include <X11/Xlib.h>

namespace {

int hostErrors = 0;
int countHostError (Display*, XErrorEvent*)
{
	++hostErrors;
	return 0;
}

// Also: the host's own X errors still reach the handler it installed, once each, after the
// window has caught its own.
TEST (X11Window, TheFrameDrawsNothingWhileTheHostsWindowIsUnmapped)
{
	const XErrorHandler before = XSetErrorHandler (&countHostError);
	Display* display = XOpenDisplay (nullptr);
	ASSERT_NE (display, nullptr) << "the window tests run on a display";
	// The host's top-level window and the area in it that it gives the editor.
	const Window top = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 200, 200, 0, 0, 0);
	const Window area = XCreateSimpleWindow (display, top, 0, 0, 150, 150, 0, 0, 0);
	XMapWindow (display, area);
	XMapWindow (display, top);
	XSync (display, False);

	auto* frame = new VSTGUI::CFrame (VSTGUI::CRect (0, 0, 100, 100));
	ASSERT_TRUE (frame->open ());
	Steinberg::IPtr<kvhost::PollRunLoop> loop = Steinberg::owned (new kvhost::PollRunLoop);
	{
		VSTGUI::X11::X11Frame window (*frame);
		ASSERT_TRUE (window.open (area, loop));
		// Serves the window's connection until the frame says shown or hidden as expected.
		auto settlesAt = [&] (bool shown) {
			XSync (display, False);
			for (int round = 0; round < 100 && frame->isWindowShown () != shown; ++round)
				loop->runOnce (20);
			return frame->isWindowShown () == shown;
		};
		EXPECT_TRUE (settlesAt (true));
		XUnmapWindow (display, top);
		EXPECT_TRUE (settlesAt (false)) << "the host's window unmapped";
		EXPECT_TRUE (frame->render ().empty ());
		XMapWindow (display, top);
		EXPECT_TRUE (settlesAt (true)) << "the host's window mapped again";

		// A request about a window that does not exist, on the host's connection.
		XUnmapWindow (display, area + 1000);
		XSync (display, False);
		EXPECT_EQ (hostErrors, 1);
	}
	frame->close ();
	frame->forget ();
	XDestroyWindow (display, top);
	XCloseDisplay (display);
	XSetErrorHandler (before);
}

} // namespace
