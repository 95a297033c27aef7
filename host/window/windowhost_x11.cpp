// The window host on Linux: top-level X11 windows and a poll() run loop shared with the views.
#include "windowhost.h"

#include "commandqueue.h"
#include "hostplugframe.h"
#include "pngfile.h"
#include "pollrunloop.h"

#include "lineoutput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace kvhost {
namespace {

// Enough turns of the loop for a view's redraw timer to fire and its pixels to reach the server.
constexpr int kSettleRounds = 5;
constexpr int kSettleWaitMs = 20;

// The position of a mask's lowest bit and its width, for reading pixels of any true-colour visual.
uint8_t channel (unsigned long pixel, unsigned long mask)
{
	if (!mask)
		return 0;
	int shift = 0;
	while (!((mask >> shift) & 1))
		++shift;
	const unsigned long maximum = mask >> shift;
	return static_cast<uint8_t> ((((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
}

// The VST3 virtual key codes (pluginterfaces/base/keycodes.h) of the keys a host forwards
// without a character.
int16 virtualKeyOf (KeySym keysym)
{
	switch (keysym)
	{
		case XK_BackSpace: return 1;
		case XK_Tab:
		case XK_ISO_Left_Tab: return 2;  // Shift+Tab has a keysym of its own
		case XK_Return: return 4;
		case XK_Escape: return 6;
		case XK_space: return 7;
		case XK_End: return 9;
		case XK_Home: return 10;
		case XK_Left: return 11;
		case XK_Up: return 12;
		case XK_Right: return 13;
		case XK_Down: return 14;
		case XK_KP_Enter: return 19;
		case XK_Delete: return 22;
		default: return 0;
	}
}

// The VST3 modifier flags (pluginterfaces/base/keycodes.h): Shift 1, Alt 2, and Ctrl as the
// Command key 4, which is Ctrl everywhere but on a Mac.
int16 modifiersOf (unsigned int state)
{
	return static_cast<int16> (((state & ShiftMask) ? 1 : 0) | ((state & Mod1Mask) ? 2 : 0) | ((state & ControlMask) ? 4 : 0));
}

class X11WindowHost : public WindowHost
{
public:
	X11WindowHost (Display* display, const Options& options)
	: display (display), options (options), runLoop (owned (new PollRunLoop))
	{
		runLoop->watch (ConnectionNumber (display), [this] { drainEvents (); });
	}

	~X11WindowHost () override
	{
		closeView ();
		runLoop->unwatch (STDIN_FILENO);
		runLoop->unwatch (ConnectionNumber (display));
		XCloseDisplay (display);
	}

	bool openView (IPlugView* newView, std::string& error) override
	{
		if (view)
		{
			error = "a view is open already";
			return false;
		}
		if (!newView || newView->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
		{
			error = "the view cannot be embedded in an X11 window";
			return false;
		}
		ViewRect size;
		newView->getSize (&size);
		const int screen = DefaultScreen (display);
		window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0,
		                              static_cast<unsigned> (std::max (1, size.getWidth ())),
		                              static_cast<unsigned> (std::max (1, size.getHeight ())), 0,
		                              BlackPixel (display, screen), BlackPixel (display, screen));
		XStoreName (display, window, "kvquill-window");
		XSelectInput (display, window, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
		XMapWindow (display, window);
		waitForMap ();
		// The window gets the keyboard, as a window manager gives it to the active window.
		XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);

		FUnknown* offered = options.offerRunLoop ? static_cast<Linux::IRunLoop*> (runLoop.get ()) : nullptr;
		plugFrame = owned (new HostPlugFrame ([this] (IPlugView* v, ViewRect* r) { return resizeWindow (v, r); }, offered));
		newView->setFrame (plugFrame);
		if (newView->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) != kResultTrue)
		{
			newView->setFrame (nullptr);
			plugFrame = nullptr;
			destroyWindow ();
			error = "the view refused to attach to the window";
			return false;
		}
		view = newView;
		return true;
	}

	void closeView () override
	{
		if (!view)
			return;
		view->removed ();
		view->setFrame (nullptr);
		view = nullptr;
		plugFrame = nullptr;
		destroyWindow ();
	}

	ViewRect viewArea () const override
	{
		if (!window)
			return {};
		int x = 0;
		int y = 0;
		Window child = 0;
		XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
		XWindowAttributes attributes {};
		XGetWindowAttributes (display, window, &attributes);
		return ViewRect (x, y, x + attributes.width, y + attributes.height);
	}

	bool resizeView (int32 width, int32 height, ViewRect& result) override
	{
		if (!view || view->canResize () != kResultTrue)
			return false;
		ViewRect wanted (0, 0, width, height);
		if (view->checkSizeConstraint (&wanted) != kResultTrue || resizeWindow (view, &wanted) != kResultTrue)
			return false;
		result = wanted;
		return true;
	}

	void settle () override
	{
		for (int round = 0; round < kSettleRounds; ++round)
		{
			runLoop->fireTimers ();
			runLoop->runOnce (kSettleWaitMs);
			XSync (display, False);
		}
	}

	bool saveScreenshot (const std::string& utf8Path, std::string& error) override
	{
		if (!window)
		{
			error = "no view is open";
			return false;
		}
		settle ();
		XWindowAttributes attributes {};
		XGetWindowAttributes (display, window, &attributes);
		XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
		                           static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
		if (!image)
		{
			error = "the window's pixels cannot be read";
			return false;
		}
		std::vector<uint8_t> rgba;
		rgba.reserve (static_cast<size_t> (image->width) * static_cast<size_t> (image->height) * 4);
		for (int y = 0; y < image->height; ++y)
		{
			for (int x = 0; x < image->width; ++x)
			{
				const unsigned long pixel = XGetPixel (image, x, y);
				rgba.push_back (channel (pixel, image->red_mask));
				rgba.push_back (channel (pixel, image->green_mask));
				rgba.push_back (channel (pixel, image->blue_mask));
				rgba.push_back (255);
			}
		}
		const int width = image->width;
		const int height = image->height;
		XDestroyImage (image);
		if (!writePNG (utf8Path, width, height, rgba))
		{
			error = "cannot write " + utf8Path;
			return false;
		}
		return true;
	}

	void readCommands (std::function<void (const std::string& line)> handler) override
	{
		commands.setHandler (std::move (handler));
		runLoop->watch (STDIN_FILENO, [this] {
			char buffer[4096];
			const ssize_t count = read (STDIN_FILENO, buffer, sizeof (buffer));
			if (count > 0)
				commands.append (std::string (buffer, static_cast<size_t> (count)));
			else
			{
				runLoop->unwatch (STDIN_FILENO);
				commands.finish ();
			}
		});
	}

	void run (double seconds) override
	{
		quitting = false;
		const auto deadline = std::chrono::steady_clock::now () + std::chrono::duration<double> (seconds);
		while (!quitting && (seconds <= 0. || std::chrono::steady_clock::now () < deadline))
		{
			// Sleep until an event, the next timer or the end of the run.
			const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now ());
			runLoop->runOnce (seconds <= 0. ? -1 : static_cast<int> (std::max<decltype (left.count ())> (left.count (), 0)));
			// Commands run here only, never inside a settle that a command started.
			commands.serve ([this] { return quitting; });
		}
	}

	void quit () override { quitting = true; }

	std::string leftoverRegistrations () const override
	{
		return "run-loop handlers " + std::to_string (runLoop->eventHandlerCount ()) + " timers " +
		       std::to_string (runLoop->timerCount ());
	}

private:
	void waitForMap ()
	{
		XEvent event;
		do
			XWindowEvent (display, window, StructureNotifyMask, &event);
		while (event.type != MapNotify);
	}

	tresult resizeWindow (IPlugView* resized, ViewRect* newSize)
	{
		XResizeWindow (display, window, static_cast<unsigned> (newSize->getWidth ()),
		               static_cast<unsigned> (newSize->getHeight ()));
		XSync (display, False);
		return resized->onSize (newSize);
	}

	void destroyWindow ()
	{
		if (!window)
			return;
		XDestroyWindow (display, window);
		XSync (display, False);
		window = 0;
	}

	void drainEvents ()
	{
		while (XPending (display) > 0)
		{
			XEvent event;
			XNextEvent (display, &event);
			if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == window)
				forwardKey (event.xkey);
		}
	}

	// Keys reach the view first, as hosts forward them; what it leaves is the host's, which
	// says so: "hostKey space".
	void forwardKey (XKeyEvent& key)
	{
		if (!view)
			return;
		// The character is the one the key types without Ctrl (with Ctrl X gives the control
		// character, 0x1A for Z); Ctrl travels in the modifiers, as hosts pass Ctrl+Z.
		XKeyEvent withoutControl = key;
		withoutControl.state &= ~static_cast<unsigned int> (ControlMask);
		char text[8] = {};
		KeySym keysym = NoSymbol;
		const int length = XLookupString (&withoutControl, text, sizeof (text) - 1, &keysym, nullptr);
		const int16 keyCode = virtualKeyOf (keysym);
		const auto character = static_cast<char16> (length == 1 ? static_cast<unsigned char> (text[0]) : 0);
		const char16 shown = character >= 0x20 && character != 0x7F ? character : 0;
		const tresult used = key.type == KeyPress ? view->onKeyDown (shown, keyCode, modifiersOf (key.state))
		                                          : view->onKeyUp (shown, keyCode, modifiersOf (key.state));
		if (key.type == KeyPress && used != kResultTrue)
		{
			const char* name = XKeysymToString (keysym);
			printLine ("hostKey %s", name ? name : "?");
		}
	}

	Display* display;
	Options options;
	IPtr<PollRunLoop> runLoop;
	IPtr<HostPlugFrame> plugFrame;
	IPtr<IPlugView> view;
	Window window {0};
	CommandQueue commands;
	bool quitting {false};
};

} // namespace

std::unique_ptr<WindowHost> WindowHost::create (const Options& options, std::string& error)
{
	Display* display = XOpenDisplay (nullptr);
	if (!display)
	{
		error = "cannot open the X display (is DISPLAY set?)";
		return nullptr;
	}
	return std::make_unique<X11WindowHost> (display, options);
}

} // namespace kvhost
