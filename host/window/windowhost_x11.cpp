// The window host on Linux: top-level X11 windows and a poll() run loop shared with the views.
#include "windowhost.h"

#include "commandqueue.h"
#include "hostplugframe.h"
#include "pngfile.h"
#include "pollrunloop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace kvhost {
namespace {

// Enough turns of the loop for a view's redraw timer to fire and its pixels to reach the server.
constexpr int kSettleRounds = 5;
constexpr int kSettleWaitMs = 20;
constexpr int kLoopWaitMs = 50;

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
		XSelectInput (display, window, StructureNotifyMask);
		XMapWindow (display, window);
		waitForMap ();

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
			runLoop->runOnce (kLoopWaitMs);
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
