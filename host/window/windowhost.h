// What a host does around an editor view: a top-level window for it, the platform's event
// loop, and pictures of what the window shows. One implementation per platform: X11 with a
// poll() run loop that views share through IRunLoop, and Win32 with a message loop.
#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <functional>
#include <memory>
#include <string>

namespace kvhost {

using namespace Steinberg;

class WindowHost
{
public:
	struct Options
	{
		/** Linux: offer views the run loop through their IPlugFrame. */
		bool offerRunLoop {true};
		/** Windows: the content scale that views are told after they attach. */
		double contentScale {1.};
	};

	/** Connects to the display; null with error filled when there is none. */
	static std::unique_ptr<WindowHost> create (const Options& options, std::string& error);
	virtual ~WindowHost () = default;

	/** Shows the view in a new top-level window of its size (one view at a time). */
	virtual bool openView (IPlugView* view, std::string& error) = 0;
	/** Removes the view from its window and destroys the window. */
	virtual void closeView () = 0;
	/** Where the view lies on the screen: left, top, right, bottom in screen pixels. */
	virtual ViewRect viewArea () const = 0;
	/** Resizes the view as a user dragging the window's edge would: within the view's
	    constraints, and only when it can be resized. Returns the size it took. */
	virtual bool resizeView (int32 width, int32 height, ViewRect& result) = 0;

	/** Lets pending events, timers and paints run so that the screen shows the latest state. */
	virtual void settle () = 0;
	/** Saves what the view's window shows as a PNG file. */
	virtual bool saveScreenshot (const std::string& utf8Path, std::string& error) = 0;

	/** Calls handler on the loop's thread with each line read from standard input; the end of
	    the input arrives as "quit". */
	virtual void readCommands (std::function<void (const std::string& line)> handler) = 0;
	/** Runs the event loop until quit, or for at most the given seconds when they are positive. */
	virtual void run (double seconds) = 0;
	virtual void quit () = 0;

	/** A line about the registrations a closed view left behind, or empty when the platform
	    has none to tell. */
	virtual std::string leftoverRegistrations () const = 0;
};

} // namespace kvhost
