// The frame's window on Windows: a child window of the host's window that shows the frame's
// pixels one to one (the frame renders at the host's content scale) and feeds it the mouse. A
// timer renders what changed.
#pragma once

#include "vstgui/lib/platform/iplatformframe.h"

#include <windows.h>

namespace VSTGUI {

class CFrame;

namespace Win32 {

class Win32Frame : public IPlatformFrame
{
public:
	/** A window for the frame, yet to be opened. */
	explicit Win32Frame (CFrame& frame);
	/** Destroys the window. */
	~Win32Frame () override;

	Win32Frame (const Win32Frame&) = delete;
	Win32Frame& operator= (const Win32Frame&) = delete;

	/** Creates the child window of parent at the size of the frame's pixels, showing them;
	    false when that fails. The frame must be open already. */
	bool open (HWND parent);

	/** Nothing to do at once: the redraw timer renders whatever the frame has marked. */
	void invalidRect (const CRect& rect) override;
	/** The window takes the size of the frame's pixels. */
	void setSize (const CRect& size) override;
	/** Takes the keyboard focus while wanted (a text field is open), then hands it back to the
	    window that had it. */
	void setKeyboardFocus (bool wanted) override;
	/** The work area of the monitor that shows most of the window. */
	std::optional<CPoint> workAreaSize () const override;

	HWND getWindow () const { return window; }

private:
	static LRESULT CALLBACK windowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam);
	LRESULT handle (UINT message, WPARAM wParam, LPARAM lParam);
	void paint ();
	/** Renders the marked areas and has them painted. */
	void redraw ();
	void mouseDown (int32_t button, bool doubleClick, WPARAM wParam, LPARAM lParam);
	void mouseUp (int32_t button, WPARAM wParam, LPARAM lParam);
	CPoint toFrame (LPARAM lParam) const;
	/** A key message for the frame; true when a view used it. */
	bool key (UINT message, WPARAM wParam);
	/** The size of the frame's pixels, which the window takes one to one. */
	SIZE pixelSize () const;

	CFrame& frame;
	HWND window {nullptr};
	bool dragging {false};
	HWND focusBefore {nullptr};
};

} // namespace Win32
} // namespace VSTGUI
