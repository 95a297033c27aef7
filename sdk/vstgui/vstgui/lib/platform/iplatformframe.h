// The seam between a frame and the window that shows it. A headless frame has none; a window
// implements this, blits what CFrame::render returns, and feeds mouse events to the frame.
#pragma once

#include "vstgui/lib/crect.h"

#include <optional>

namespace VSTGUI {

class IPlatformFrame
{
public:
	virtual ~IPlatformFrame () = default;

	/** Part of the frame (frame coordinates) needs redrawing: schedule a call of render. */
	virtual void invalidRect (const CRect& rect) = 0;
	/** The frame changed its size. */
	virtual void setSize (const CRect& size) = 0;
	/** A view took the keys (a text field opened) or gave them back: the window takes the
	    keyboard focus from the host while wanted, and returns it after. */
	virtual void setKeyboardFocus (bool /*wanted*/) {}
	/** The size in pixels of the work area of the screen that shows the window (see
	    workarea.h); empty when the platform cannot tell. */
	virtual std::optional<CPoint> workAreaSize () const { return std::nullopt; }
};

} // namespace VSTGUI
