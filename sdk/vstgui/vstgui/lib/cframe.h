// The root of a view tree: owns the views, keeps the pixels they draw, tracks which areas need
// redrawing and routes mouse events. Without a window it renders headless into its buffer.
#pragma once

#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/ikeyboardhook.h"
#include "vstgui/lib/cviewcontainer.h"

#include <string>
#include <vector>

namespace VSTGUI {

class IPlatformFrame;
class VSTGUIEditorInterface;

class CFrame : public CViewContainer
{
public:
	CFrame (const CRect& size, VSTGUIEditorInterface* editor = nullptr);

	/** Attaches the tree; systemParent is the host's window, kept for a platform window. */
	bool open (void* systemParent = nullptr, IPlatformFrame* platformFrame = nullptr);
	/** Removes every view from the frame (each is forgotten) and detaches it. */
	void close ();
	bool isOpen () const { return isAttached (); }
	void* getSystemParent () const { return systemParent; }

	VSTGUIEditorInterface* getEditor () const { return editor; }
	int32_t getKnobMode () const;

	/** Whole units; the origin stays at 0, 0. The pixel buffer is the size times the scale
	    factor, rounded up. */
	void setViewSize (const CRect& newSize, bool doInvalid = true) override;
	/** Pixels per unit (a positive, finite number; anything else is ignored): the buffer takes
	    its new size and everything is redrawn. Views, dirty areas and events stay in units. */
	void setScaleFactor (double factor);
	double getScaleFactor () const { return scaleFactor; }

	void invalidRect (const CRect& rect) override;
	const std::vector<CRect>& getDirtyRects () const { return dirtyRects; }
	/** Redraws the areas marked since the last call and returns the pixels it drew (buffer
	    coordinates, whole pixels); nothing when all is clean or while the window is hidden (the
	    areas stay marked until it shows again). */
	std::vector<CRect> render ();
	const PixelBuffer& getPixelBuffer () const { return pixels; }
	/** Renders what is dirty and writes the whole frame as a PNG file. */
	bool renderToPNG (const std::string& utf8Path);

	// Events in frame coordinates. A view that handles a mouse-down gets the following moves
	// and the mouse-up; wheel events go to the view under the mouse and up its parents. A
	// control's listener may take a click with a modifier or the right button before the control.
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;
	bool onWheel (const CPoint& where, const float& distance, const CButtonState& buttons) override;
	const CPoint& getLastMousePosition () const { return lastMousePosition; }

	/** A key goes to the focus view first, then to the keyboard hooks, then to the view under
	    the mouse and up its parents; 1 when one used it, -1 when none did (the host may). */
	int32_t onKeyDown (VstKeyCode& keyCode) override;
	int32_t onKeyUp (VstKeyCode& keyCode) override;
	/** Hooks are not owned; a hook unregisters itself before it goes. */
	void registerKeyboardHook (IKeyboardHook* hook);
	void unregisterKeyboardHook (IKeyboardHook* hook);

	/** The focus view takes the keys; while there is one the window holds the keyboard focus.
	    A click outside it takes the focus away. */
	CView* getFocusView () const { return focusView; }
	void setFocusView (CView* view);

	/** Views that want a call on every turn of the window's redraw timer (about sixty times a
	    second), for timed changes and views that move by themselves (meters, spectra); a
	    removed view is forgotten. */
	void registerIdleView (CView* view);
	void unregisterIdleView (CView* view);
	/** Calls the registered views; the window's timer calls this before it redraws, a headless
	    owner may. */
	void onIdle () override;

	/** Whether the window shows the frame (not minimised, unmapped or covered whole), as its
	    platform layer tells; a headless frame counts as shown. Views that move by themselves
	    take no new frames while it is hidden. */
	void setWindowShown (bool shown) { windowShown = shown; }
	bool isWindowShown () const { return windowShown; }

	/** For measuring only: every idle round marks the whole frame, as a toolkit without dirty
	    areas would redraw it. */
	void setRedrawWholeEveryTick (bool state) { redrawWholeEveryTick = state; }

	/** Told by a view that leaves the tree, so that no event reaches it any more. */
	void onViewRemoved (CView* view);


private:
	void addDirty (CRect rect);
	template <typename Handler, typename HookHandler>
	int32_t routeKey (Handler handler, HookHandler hookHandler);
	/** Sizes the buffer for the view size at the scale factor. */
	void resizePixels ();
	/** A move with no view holding the mouse: to the view under the pointer. */
	CMouseEventResult hoverTo (CPoint& where, const CButtonState& buttons);
	/** The view's position for events: the point in its parent's coordinates. */
	static CPoint toParentCoordinates (const CView* view, const CPoint& inFrame);

	VSTGUIEditorInterface* editor;
	IPlatformFrame* platformFrame {nullptr};
	void* systemParent {nullptr};
	PixelBuffer pixels;
	double scaleFactor {1.};
	std::vector<CRect> dirtyRects;
	CView* mouseDownView {nullptr};
	CView* hoverView {nullptr};  // the view under a pointer that moves with no button held
	CView* focusView {nullptr};
	std::vector<CView*> idleViews;
	std::vector<IKeyboardHook*> keyboardHooks;
	CPoint lastMousePosition;
	bool windowShown {true};
	bool redrawWholeEveryTick {false};
};

} // namespace VSTGUI
