/*
 * Keeps the frame's size in whole units and sizes a pixel buffer from it at the scale factor. It
 * collects dirty areas in units and renders them into the buffer, returning the pixel areas it
 * drew. Mouse events go to the view under the pointer and up its parents; the view that takes a
 * mouse-down gets the moves and the mouse-up. Keys go to the focus view, then the keyboard hooks,
 * then the views under the last mouse position. The frame holds the mouse-down, hover and focus
 * views as raw pointers, so onViewRemoved must clear them before a view leaves the tree.
 */
#include "vstgui/lib/cframe.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/platform/iplatformframe.h"
#include "vstgui/lib/vstguieditorinterface.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

// Beyond this many separate areas one covering rectangle is cheaper to redraw.
constexpr size_t kMaxDirtyRects = 16;
// A frame never allocates more pixels than this per side.
constexpr CCoord kMaxFrameSide = 8192.;

// Rounds each side to whole units, clamps it to [0, 8192] and drops the origin. For example, 10,10
// to 110.4,60.6 becomes 0,0,100,51.
CRect pixelSizeOf (const CRect& size)
{
	const CCoord width = std::clamp (std::round (size.getWidth ()), 0., kMaxFrameSide);
	const CCoord height = std::clamp (std::round (size.getHeight ()), 0., kMaxFrameSide);
	return CRect (0, 0, width, height);
}

int scaledSide (CCoord units, double scale)
{
	return static_cast<int> (std::clamp (std::ceil (units * scale), 0., kMaxFrameSide));
}

// Whole pixels that cover the area at the scale.
CRect coveringPixels (const CRect& area, double scale)
{
	// Floors the near edges and ceils the far ones, so the result only grows. For example,
	// 10.2..20.5 at scale 2 becomes 20..41.
	return CRect (std::floor (area.left * scale), std::floor (area.top * scale), std::ceil (area.right * scale),
	              std::ceil (area.bottom * scale));
}

} // namespace

CFrame::CFrame (const CRect& size, VSTGUIEditorInterface* editor)
: CViewContainer (pixelSizeOf (size)), editor (editor)
{
	// Runs after the base has taken the normalised size, because it reads getWidth and getHeight.
	resizePixels ();
}

void CFrame::resizePixels ()
{
	pixels.resize (scaledSide (getWidth (), scaleFactor), scaledSide (getHeight (), scaleFactor));
}

bool CFrame::open (void* parentWindow, IPlatformFrame* platform)
{
	// A second open fails and keeps the first parent and platform until close.
	if (isOpen ())
		return false;
	systemParent = parentWindow;
	platformFrame = platform;
	attached (this);
	return true;
}

void CFrame::close ()
{
	if (!isOpen ())
		return;
	// Focus is dropped while the focus view is still in the tree, so its looseFocus runs before
	// the views are removed.
	setFocusView (nullptr);
	idleViews.clear ();
	removeAll (true);
	removed (this);
	platformFrame = nullptr;
	systemParent = nullptr;
	// Pending areas are discarded, so a frame that opens again starts with nothing marked.
	dirtyRects.clear ();
}

int32_t CFrame::getKnobMode () const
{
	// With no editor the frame reports circular mode.
	return editor ? editor->getKnobMode () : kCircularMode;
}

void CFrame::setViewSize (const CRect& newSize, bool doInvalid)
{
	const CRect size = pixelSizeOf (newSize);
	// The comparison happens after normalising, so a size that rounds to the current one does
	// nothing.
	if (size == getViewSize ())
		return;
	CViewContainer::setViewSize (size, false);
	resizePixels ();
	// Old areas are dropped. With doInvalid false nothing stays marked until the caller
	// invalidates.
	dirtyRects.clear ();
	if (platformFrame)
		platformFrame->setSize (size);
	if (doInvalid)
		invalid ();
}

void CFrame::setScaleFactor (double factor)
{
	// The negated test also rejects NaN, as well as infinities, zero and negatives.
	if (!(std::isfinite (factor) && factor > 0.) || factor == scaleFactor)
		return;
	scaleFactor = factor;
	resizePixels ();
	dirtyRects.clear ();
	if (platformFrame)
		platformFrame->setSize (getViewSize ());
	// Marks the frame again after clearing, so it is redrawn at the new scale.
	invalid ();
}

void CFrame::invalidRect (const CRect& rect)
{
	// Changes made while detached or hidden leave no area to redraw.
	if (!isAttached () || !isVisible ())
		return;
	addDirty (rect);
}

void CFrame::addDirty (CRect rect)
{
	// Whole pixels only, inside the frame.
	if (!(std::isfinite (rect.left) && std::isfinite (rect.top) && std::isfinite (rect.right) &&
	      std::isfinite (rect.bottom)))
		return;
	// Rounds outward to whole units, so a fractional edge is covered rather than cut.
	rect = CRect (std::floor (rect.left), std::floor (rect.top), std::ceil (rect.right), std::ceil (rect.bottom));
	rect.bound (getViewSize ());
	if (rect.isEmpty ())
		return;
	// The platform hears of each new area before it is merged.
	if (platformFrame)
		platformFrame->invalidRect (rect);
	// Merge with every area it touches until no two overlap.
	bool merged = true;
	// The scan restarts after each merge because erase invalidates the iterator, and the grown
	// rectangle may now overlap areas already passed. For example, stored 0,0,10,10 and 20,0,30,10
	// plus a new 8,0,22,10 end as a single 0,0,30,10.
	while (merged)
	{
		merged = false;
		for (auto it = dirtyRects.begin (); it != dirtyRects.end (); ++it)
		{
			if (it->rectOverlap (rect))
			{
				rect.unite (*it);
				dirtyRects.erase (it);
				merged = true;
				break;
			}
		}
	}
	dirtyRects.push_back (rect);
	// The seventeenth separate area turns the list into one bounding rectangle.
	if (dirtyRects.size () > kMaxDirtyRects)
	{
		CRect all;
		for (const auto& r : dirtyRects)
			all.unite (r);
		dirtyRects.assign (1, all);
	}
}

std::vector<CRect> CFrame::render ()
{
	// Areas stay marked while the window is hidden.
	if (!windowShown)
		return {};
	std::vector<CRect> areas;
	// The swap empties the list, so areas marked while views draw are kept for the next call.
	areas.swap (dirtyRects);
	std::vector<CRect> drawn;
	const CRect buffer (0, 0, pixels.getWidth (), pixels.getHeight ());
	for (const CRect& area : areas)
	{
		// Pixels that an area only partly covers are redrawn whole, by every view that touches
		// them, and nothing outside them changes.
		CRect device = coveringPixels (area, scaleFactor);
		device.bound (buffer);
		if (device.isEmpty ())
			continue;
		// Maps the pixels back to units so that the views draw every pixel touched. At scale 2,
		// area 10.2..20.5 becomes device 20..41 and then units 10..20.5.
		CRect units = coveringPixels (device, 1. / scaleFactor);
		units.bound (getViewSize ());
		CDrawContext context (pixels, scaleFactor, device);
		// The frame's background is opaque: a transparent colour leaves black (where no view
		// paints every pixel anyway).
		if (!coversOpaquely (units, {}, scaleFactor))
		{
			context.setFillColor (kBlackCColor);
			context.drawRect (units, kDrawFilled);
		}
		drawRect (&context, units);
		// Returns buffer coordinates, not units.
		drawn.push_back (device);
	}
	return drawn;
}

bool CFrame::renderToPNG (const std::string& utf8Path)
{
	render ();
	return pixels.writePNG (utf8Path);
}

CPoint CFrame::toParentCoordinates (const CView* view, const CPoint& inFrame)
{
	// Subtracts the frame position of the view's coordinate origin.
	const CPoint parentOrigin = view->translateToFrame (CPoint ());
	return inFrame - parentOrigin;
}

CMouseEventResult CFrame::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	lastMousePosition = where;
	// A new mouse-down cancels any view that still holds the mouse.
	if (mouseDownView)
		onMouseCancel ();
	CView* target = getViewAt (where, true, true);
	// A click anywhere but on the focus view ends what it was doing (a text field cancels).
	bool insideFocus = false;
	// insideFocus becomes true when the focus view is the target or one of its ancestors.
	for (CView* view = target; view && focusView; view = view->getParentView ())
		insideFocus = insideFocus || view == focusView;
	if (focusView && !insideFocus)
		setFocusView (nullptr);
	// The view under the mouse gets the first chance, then its containers.
	for (CView* view = target; view && view != this; view = view->getParentView ())
	{
		if (view->getWantsFocus ())
			setFocusView (view);
		// A click with a modifier or the right button goes to the control's listener first.
		auto* control = dynamic_cast<CControl*> (view);
		// A listener that returns nonzero takes the click, and the control never sees it.
		if (control && control->getListener () && (buttons.getModifierState () || buttons.isRightButton ()) &&
		    control->getListener ()->controlModifierClicked (control, buttons) != 0)
			return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
		CPoint local = toParentCoordinates (view, where);
		const CMouseEventResult result = view->onMouseDown (local, buttons);
		if (result == kMouseEventHandled)
		{
			// Only a fully handled mouse-down captures the following moves and the mouse-up.
			mouseDownView = view;
			return result;
		}
		// Handled without capture: the event stops here instead of going up to the parent.
		if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
			return result;
	}
	return kMouseEventNotHandled;
}

CMouseEventResult CFrame::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	lastMousePosition = where;
	CView* view = mouseDownView;
	// Cleared before the call, so the mouse-up reaches the view once.
	mouseDownView = nullptr;
	if (!view)
		return kMouseEventNotHandled;
	CPoint local = toParentCoordinates (view, where);
	return view->onMouseUp (local, buttons);
}

CMouseEventResult CFrame::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	lastMousePosition = where;
	if (!mouseDownView)
		return hoverTo (where, buttons);
	CPoint local = toParentCoordinates (mouseDownView, where);
	const CMouseEventResult result = mouseDownView->onMouseMoved (local, buttons);
	// The view may give up the mouse during a drag.
	if (result == kMouseMoveEventHandledButDontNeedMoreEvents)
		mouseDownView = nullptr;
	return result;
}

CMouseEventResult CFrame::hoverTo (CPoint& where, const CButtonState& buttons)
{
	// Moves without a button go to the view under the pointer; the one it leaves hears of it.
	CView* target = getViewAt (where, true, true);
	if (hoverView && hoverView != target)
	{
		CPoint left = toParentCoordinates (hoverView, where);
		CView* previous = hoverView;
		// Cleared before onMouseExited runs, so a nested event cannot send a second exit.
		hoverView = nullptr;
		previous->onMouseExited (left, buttons);
	}
	// The frame itself never becomes the hover view.
	if (!target || target == this)
		return kMouseEventNotHandled;
	hoverView = target;
	CPoint local = toParentCoordinates (target, where);
	return target->onMouseMoved (local, buttons);
}

CMouseEventResult CFrame::onMouseCancel ()
{
	CView* view = mouseDownView;
	mouseDownView = nullptr;
	return view ? view->onMouseCancel () : kMouseEventNotHandled;
}

bool CFrame::onWheel (const CPoint& where, const float& distance, const CButtonState& buttons)
{
	lastMousePosition = where;
	// The frame itself is not asked; it returns false when no view uses the wheel.
	for (CView* view = getViewAt (where, true, true); view && view != this; view = view->getParentView ())
	{
		if (view->onWheel (toParentCoordinates (view, where), distance, buttons))
			return true;
	}
	return false;
}

template <typename Handler, typename HookHandler>
int32_t CFrame::routeKey (Handler handler, HookHandler hookHandler)
{
	// Only a return of exactly 1 counts as used.
	if (focusView && handler (*focusView) == 1)
		return 1;
	// A copy: a hook may unregister while it handles the key.
	const std::vector<IKeyboardHook*> hooks = keyboardHooks;
	for (IKeyboardHook* hook : hooks)
		if (hookHandler (*hook) == 1)
			return 1;
	// The focus view was already asked, so this pass skips it.
	for (CView* view = getViewAt (lastMousePosition, true, true); view && view != this; view = view->getParentView ())
		if (view != focusView && handler (*view) == 1)
			return 1;
	return -1;
}

int32_t CFrame::onKeyDown (VstKeyCode& keyCode)
{
	return routeKey ([&keyCode] (CView& view) { return view.onKeyDown (keyCode); },
	                 [&keyCode, this] (IKeyboardHook& hook) { return hook.onKeyDown (keyCode, this); });
}

int32_t CFrame::onKeyUp (VstKeyCode& keyCode)
{
	return routeKey ([&keyCode] (CView& view) { return view.onKeyUp (keyCode); },
	                 [&keyCode, this] (IKeyboardHook& hook) { return hook.onKeyUp (keyCode, this); });
}

void CFrame::registerKeyboardHook (IKeyboardHook* hook)
{
	// Null pointers and duplicates are ignored.
	if (hook && std::find (keyboardHooks.begin (), keyboardHooks.end (), hook) == keyboardHooks.end ())
		keyboardHooks.push_back (hook);
}

void CFrame::unregisterKeyboardHook (IKeyboardHook* hook)
{
	keyboardHooks.erase (std::remove (keyboardHooks.begin (), keyboardHooks.end (), hook), keyboardHooks.end ());
}

void CFrame::setFocusView (CView* view)
{
	if (view == focusView)
		return;
	CView* old = focusView;
	focusView = view;
	if (old)
		old->looseFocus ();
	if (focusView)
		focusView->takeFocus ();
	// The platform hears only when focus goes from none to a view or back; moving focus between
	// two views does not notify it.
	if (platformFrame && (old == nullptr) != (focusView == nullptr))
		platformFrame->setKeyboardFocus (focusView != nullptr);
}

void CFrame::registerIdleView (CView* view)
{
	if (view && std::find (idleViews.begin (), idleViews.end (), view) == idleViews.end ())
		idleViews.push_back (view);
}

void CFrame::unregisterIdleView (CView* view)
{
	idleViews.erase (std::remove (idleViews.begin (), idleViews.end (), view), idleViews.end ());
}

void CFrame::onIdle ()
{
	// A view may unregister itself or others while it is called.
	const auto views = idleViews;
	for (CView* view : views)
		if (std::find (idleViews.begin (), idleViews.end (), view) != idleViews.end ())
			view->onIdle ();
	if (redrawWholeEveryTick)
		invalid ();
}

void CFrame::onViewRemoved (CView* view)
{
	// A removed container takes its subviews along: forget any of them that the frame tracks.
	auto within = [view] (const CView* candidate) {
		// Walks up the parent chain, so a view counts as within itself and any of its ancestors.
		for (const CView* v = candidate; v; v = v->getParentView ())
			if (v == view)
				return true;
		return false;
	};
	if (mouseDownView && within (mouseDownView))
		mouseDownView = nullptr;
	if (hoverView && within (hoverView))
		hoverView = nullptr;
	if (focusView && within (focusView))
		setFocusView (nullptr);
	// Drops every idle view in the removed subtree.
	idleViews.erase (std::remove_if (idleViews.begin (), idleViews.end (), within), idleViews.end ());
}

} // namespace VSTGUI
