#include "vstgui/lib/platform/linux/x11frame.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/linux/runloopclient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace VSTGUI {
namespace X11 {

using namespace Steinberg;

namespace {

// About sixty redraws a second at most; the timer only renders what changed.
constexpr Linux::TimerInterval kRedrawIntervalMs = 16;
// Keys reach the window only while it holds the focus for a text field; otherwise they go on to
// the host's window. Mapping and visibility tell whether anything drawn would show.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask | VisibilityChangeMask;
constexpr long kKeyMask = KeyPressMask | KeyReleaseMask;

/** Catches the X errors of one connection for as long as it lives, instead of Xlib's default
    handler, which ends the whole host process. Errors of other connections go on to the
    handler that was installed before. A trap within another one leaves the handler to it and
    reports only the errors of its own lifetime. */
class ErrorTrap
{
public:
	explicit ErrorTrap (Display* display) : display (display), outermost (trapped == nullptr)
	{
		XSync (display, False);
		caughtBefore = !outermost && caught;
		caught = false;
		if (!outermost)
			return;
		trapped = display;
		previous = XSetErrorHandler (&record);
	}
	~ErrorTrap ()
	{
		XSync (display, False);
		caught = caught || caughtBefore;
		if (!outermost)
			return;
		XSetErrorHandler (previous);
		trapped = nullptr;
	}

	/** Waits for the server to answer everything sent so far; true when it reported an error. */
	bool failed ()
	{
		XSync (display, False);
		return caught;
	}

private:
	static int record (Display* source, XErrorEvent* error)
	{
		if (source == trapped)
		{
			caught = true;
			return 0;
		}
		return previous ? previous (source, error) : 0;
	}

	Display* display;
	const bool outermost;
	bool caughtBefore {false};
	static inline Display* trapped {nullptr};
	static inline bool caught {false};
	static inline XErrorHandler previous {nullptr};
};

// The pixel buffer holds 0xAARRGGBB words; the window must take them as they are.
bool isDirectColourVisual (const Visual* visual, int depth)
{
	return visual && visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
	       visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
}

// Tells an XEmbed embedder that the window wants to be shown.
void announceXEmbed (Display* display, Window window)
{
	const Atom info = XInternAtom (display, "_XEMBED_INFO", False);
	const long versionAndFlags[2] = {0, 1 /* XEMBED_MAPPED */};
	XChangeProperty (display, window, info, info, 32, PropModeReplace,
	                 reinterpret_cast<const unsigned char*> (versionAndFlags), 2);
}

} // namespace

X11Frame::X11Frame (CFrame& frame) : frame (frame)
{
}

X11Frame::~X11Frame ()
{
	if (runLoopClient)
		runLoopClient->detach ();
	if (!display)
		return;
	{
		// A host may have destroyed its window (and so this one) already.
		ErrorTrap trap (display);
		if (gc)
			XFreeGC (display, gc);
		if (window)
			XDestroyWindow (display, window);
	}
	XCloseDisplay (display);
}

bool X11Frame::open (unsigned long parent, Linux::IRunLoop* runLoop)
{
	if (display || !parent || !runLoop)
		return false;
	display = XOpenDisplay (nullptr);
	if (!display)
		return false;
	ErrorTrap trap (display);
	XWindowAttributes parentAttributes {};
	if (!XGetWindowAttributes (display, parent, &parentAttributes) || trap.failed ())
		return false;
	Screen* screen = parentAttributes.screen;
	screenSize = CPoint (WidthOfScreen (screen), HeightOfScreen (screen));
	Visual* screenVisual = DefaultVisualOfScreen (screen);
	depth = DefaultDepthOfScreen (screen);
	if (!isDirectColourVisual (screenVisual, depth))
		return false;
	visual = screenVisual;

	XSetWindowAttributes attributes {};
	attributes.background_pixmap = None;  // the frame paints every pixel: no flash of background
	attributes.border_pixel = 0;
	attributes.colormap = DefaultColormapOfScreen (screen);
	attributes.event_mask = kEventMask;
	const PixelBuffer& pixels = frame.getPixelBuffer ();
	window = XCreateWindow (display, parent, 0, 0, static_cast<unsigned> (std::max (1, pixels.getWidth ())),
	                        static_cast<unsigned> (std::max (1, pixels.getHeight ())), 0, depth, InputOutput,
	                        screenVisual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
	gc = XCreateGC (display, window, 0, nullptr);
	announceXEmbed (display, window);
	if (trap.failed ())
		return false;

	// The first exposure shows finished pixels.
	frame.render ();
	XMapWindow (display, window);
	watchAncestors ();
	XFlush (display);

	// Xlib reads events into its queue during any round trip, where the descriptor no longer
	// shows them: the timer serves that queue too.
	runLoopClient = owned (new RunLoopClient (runLoop, [this] { processEvents (); }, [this] {
		processEvents ();
		frame.onIdle ();
		redraw ();
	}));
	return runLoopClient->attach (ConnectionNumber (display), kRedrawIntervalMs);
}

void X11Frame::invalidRect (const CRect&)
{
}

void X11Frame::watchAncestors ()
{
	// A minimised host window is unmapped (it or the window manager's frame around it), which X
	// tells only the windows themselves: this connection listens to each of them as well. Every
	// client keeps its own event mask on a window, so the host's are left as they are.
	{
		ErrorTrap trap (display);
		for (Window current = window;;)
		{
			Window root = 0;
			Window parent = 0;
			Window* children = nullptr;
			unsigned count = 0;
			if (!XQueryTree (display, current, &root, &parent, &children, &count))
				break;
			if (children)
				XFree (children);
			if (!parent || parent == root)
				break;
			XSelectInput (display, parent, StructureNotifyMask);
			current = parent;
		}
	}
	updateShown ();
}

void X11Frame::updateShown ()
{
	// Viewable: this window and every one it lies in are mapped.
	ErrorTrap trap (display);
	XWindowAttributes attributes {};
	const bool viewable = XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable;
	frame.setWindowShown (!trap.failed () && viewable && !obscured);
}

void X11Frame::setSize (const CRect&)
{
	// The window shows the frame's pixels one to one.
	const PixelBuffer& pixels = frame.getPixelBuffer ();
	XResizeWindow (display, window, static_cast<unsigned> (std::max (1, pixels.getWidth ())),
	               static_cast<unsigned> (std::max (1, pixels.getHeight ())));
	XFlush (display);
}

void X11Frame::setKeyboardFocus (bool wanted)
{
	if (!display || !window || wanted == holdsFocus)
		return;
	// The host's window may be gone, or not viewable: a refused focus is no failure.
	ErrorTrap trap (display);
	if (wanted)
	{
		Window current = 0;
		int revert = 0;
		XGetInputFocus (display, &current, &revert);
		focusBefore = current;
		XSelectInput (display, window, kEventMask | kKeyMask);
		XSetInputFocus (display, window, RevertToParent, CurrentTime);
	}
	else
	{
		XSelectInput (display, window, kEventMask);
		if (focusBefore != 0 && focusBefore != window)
			XSetInputFocus (display, focusBefore, RevertToParent, CurrentTime);
		focusBefore = 0;
	}
	holdsFocus = wanted;
	XFlush (display);
}

CPoint X11Frame::toFrame (int x, int y) const
{
	const double scale = frame.getScaleFactor ();
	return CPoint (x / scale, y / scale);
}

void X11Frame::key (const XEvent& event, bool down)
{
	XKeyEvent e = event.xkey;
	char text[16];
	KeySym keysym = NoSymbol;
	XLookupString (&e, text, sizeof (text), &keysym, nullptr);
	VstKeyCode code;
	if (!keyCodeFromX (keysym, e.state, code))
		return;
	if (down)
		frame.onKeyDown (code);
	else
		frame.onKeyUp (code);
}

void X11Frame::processEvents ()
{
	while (XPending (display) > 0)
	{
		XEvent event;
		XNextEvent (display, &event);
		dispatch (event);
	}
	XFlush (display);
}

void X11Frame::dispatch (const XEvent& event)
{
	switch (event.type)
	{
		case Expose:
		{
			const XExposeEvent& e = event.xexpose;
			show (CRect (e.x, e.y, e.x + e.width, e.y + e.height));
			break;
		}
		case ButtonPress:
		{
			const XButtonEvent& e = event.xbutton;
			CPoint where = toFrame (e.x, e.y);
			const int32_t modifiers = buttonStateFromX (e.state).getModifierState ();
			if (const float notches = wheelFromX (e.button))
			{
				frame.onWheel (where, notches, CButtonState (modifiers));
				break;
			}
			const int32_t button = buttonFromX (e.button);
			if (!button)
				break;
			CButtonState buttons (modifiers | button);
			if (clicks.isDoubleClick (e.button, e.time, where))
				buttons |= kDoubleClick;
			frame.onMouseDown (where, buttons);
			break;
		}
		case ButtonRelease:
		{
			const XButtonEvent& e = event.xbutton;
			CPoint where = toFrame (e.x, e.y);
			if (const int32_t button = buttonFromX (e.button))
				frame.onMouseUp (where, CButtonState (buttonStateFromX (e.state).getModifierState () | button));
			break;
		}
		case MotionNotify:
		{
			const XMotionEvent& e = event.xmotion;
			CPoint where = toFrame (e.x, e.y);
			frame.onMouseMoved (where, buttonStateFromX (e.state));
			break;
		}
		case MapNotify:
		case UnmapNotify: updateShown (); break;
		// A window manager puts the host's window into a frame of its own, maybe after this
		// window opened: the windows to listen to change.
		case ReparentNotify: watchAncestors (); break;
		case VisibilityNotify:
			obscured = event.xvisibility.state == VisibilityFullyObscured;
			updateShown ();
			break;
		case KeyPress: key (event, true); break;
		case KeyRelease: key (event, false); break;
		default: break;
	}
}

void X11Frame::redraw ()
{
	if (frame.getDirtyRects ().empty ())
		return;
	for (const CRect& area : frame.render ())
		show (area);
	XFlush (display);
}

void X11Frame::show (const CRect& area)
{
	const PixelBuffer& pixels = frame.getPixelBuffer ();
	CRect visible = area;
	visible.bound (CRect (0, 0, pixels.getWidth (), pixels.getHeight ()));
	if (visible.isEmpty ())
		return;
	// The image borrows the buffer's memory for the one request; Xlib only reads it.
	auto* data = reinterpret_cast<char*> (const_cast<uint32_t*> (pixels.data ().data ()));
	XImage* image = XCreateImage (display, static_cast<Visual*> (visual), static_cast<unsigned> (depth), ZPixmap, 0, data,
	                              static_cast<unsigned> (pixels.getWidth ()),
	                              static_cast<unsigned> (pixels.getHeight ()), 32, pixels.getWidth () * 4);
	if (!image)
		return;
	image->byte_order = LSBFirst;  // the words lie in memory as this x86-64 machine stores them
	const auto left = static_cast<int> (visible.left);
	const auto top = static_cast<int> (visible.top);
	XPutImage (display, window, gc, image, left, top, left, top, static_cast<unsigned> (visible.getWidth ()),
	           static_cast<unsigned> (visible.getHeight ()));
	image->data = nullptr;
	XDestroyImage (image);
}

} // namespace X11
} // namespace VSTGUI
