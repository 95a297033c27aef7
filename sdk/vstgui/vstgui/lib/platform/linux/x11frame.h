// The frame's window on Linux: an X11 child window of the host's window that shows the frame's
// pixels and feeds it the mouse. It has its own connection to the display; the host's run loop
// tells it when that connection has events and calls its redraw timer.
#pragma once

#include "vstgui/lib/platform/iplatformframe.h"
#include "vstgui/lib/platform/linux/x11events.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <memory>

struct _XDisplay;
struct _XGC;
union _XEvent;

namespace VSTGUI {

class CFrame;

namespace X11 {

class RunLoopClient;

class X11Frame : public IPlatformFrame
{
public:
	/** A window for the frame, yet to be opened. */
	explicit X11Frame (CFrame& frame);
	/** Unregisters from the run loop, destroys the window and closes the connection. */
	~X11Frame () override;

	X11Frame (const X11Frame&) = delete;
	X11Frame& operator= (const X11Frame&) = delete;

	/** Nothing to do at once: the redraw timer renders whatever the frame has marked. */
	void invalidRect (const CRect& rect) override;
	void setSize (const CRect& size) override;
	/** Takes the X keyboard focus (and the key events) while wanted, then gives it back to the
	    window that had it, if it still exists. */
	void setKeyboardFocus (bool wanted) override;
	/** The size of the screen that holds the host's window. */
	std::optional<CPoint> workAreaSize () const override { return screenSize; }

	/** Opens the display, creates the child window of parent at the frame's size showing its
	    pixels, and registers with the run loop; false when any of that fails. The frame must
	    be open already. */
	bool open (unsigned long parent, Steinberg::Linux::IRunLoop* runLoop);

	unsigned long getWindow () const { return window; }

private:
	void processEvents ();
	void dispatch (const _XEvent& event);
	/** Renders the marked areas and puts them on screen. */
	void redraw ();
	/** Copies an area of the frame's pixels to the window. */
	void show (const CRect& area);
	/** A point of the window in frame units. */
	CPoint toFrame (int x, int y) const;
	void key (const _XEvent& event, bool down);
	/** Listens to the map state of every window this one lies in, up to the screen's root. */
	void watchAncestors ();
	/** Tells the frame whether anything drawn would show: the window is viewable and not
	    covered whole. */
	void updateShown ();

	CFrame& frame;
	_XDisplay* display {nullptr};
	void* visual {nullptr};  // Xlib's Visual, which cannot be declared ahead
	int depth {0};
	std::optional<CPoint> screenSize;
	unsigned long window {0};
	_XGC* gc {nullptr};
	Steinberg::IPtr<RunLoopClient> runLoopClient;
	ClickCounter clicks;
	unsigned long focusBefore {0};
	bool holdsFocus {false};
	// Whether the window is covered whole; the frame draws only while it is viewable and not.
	bool obscured {false};
};

} // namespace X11
} // namespace VSTGUI
