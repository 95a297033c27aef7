/*
 * Implements the base view's lifetime, geometry, attachment and listener bookkeeping. A view
 * counts its references and deletes itself in forget, after it has deleted its controller and told
 * its listeners. attachedFlag records attachment; getFrame and invalidRect reach the frame only
 * while it is set. Sizes are relative to the parent, so invalidation and translateToFrame walk up
 * through the parents and add each one's top-left.
 */
#include "vstgui/lib/cview.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/iviewlistener.h"
#include "vstgui/uidescription/icontroller.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CView::CView (const CRect& size) : size (size) {}

CView::~CView () noexcept = default;

void CView::forget ()
{
	// The last forget runs beforeDelete and frees the view, so the view must not be used after
	// that call.
	if (--references == 0)
	{
		beforeDelete ();
		delete this;
	}
}

void CView::beforeDelete ()
{
	deleteController ();
	notifyViewListeners ([this] (IViewListener* l) { l->viewWillDelete (this); });
	viewListeners.clear ();
}

void CView::deleteController ()
{
	// The controller is no reference-counted object: a plain delete ends it.
	IController* owned = controller;
	// The field is cleared before the delete, so a second deleteController finds null.
	controller = nullptr;
	delete owned;
}

void CView::setController (IController* newController)
{
	// Setting the same controller again must not delete it.
	if (newController == controller)
		return;
	deleteController ();
	controller = newController;
}

void CView::setViewSize (const CRect& newSize, bool doInvalid)
{
	if (newSize == size)
		return;
	const CRect oldSize = size;
	// Invalidating both before and after the change redraws both the old and the new area.
	if (doInvalid)
		invalid ();
	size = newSize;
	if (doInvalid)
		invalid ();
	notifyViewListeners ([&] (IViewListener* l) { l->viewSizeChanged (this, oldSize); });
}

CPoint CView::translateToFrame (const CPoint& inParent) const
{
	CPoint p = inParent;
	// Example: point (5, 5) with a parent at (10, 10) inside a frame at (0, 0) ends up at (15,
	// 15).
	for (const CView* v = parent; v; v = v->parent)
		p.offset (v->size.left, v->size.top);
	return p;
}

CRect CView::getFrameRect () const
{
	return CRect (translateToFrame (size.getTopLeft ()), size.getSize ());
}

CFrame* CView::getFrame () const
{
	const CView* top = this;
	while (top->parent)
		top = top->parent;
	auto* frame = dynamic_cast<CFrame*> (const_cast<CView*> (top));
	// A detached view gets null, except for the frame asking for itself.
	return frame && (attachedFlag || frame == this) ? frame : nullptr;
}

bool CView::attached (CView*)
{
	if (attachedFlag)
		return false;
	attachedFlag = true;
	notifyViewListeners ([this] (IViewListener* l) { l->viewAttached (this); });
	invalid ();
	return true;
}

bool CView::removed (CView*)
{
	if (!attachedFlag)
		return false;
	// Invalidates while the view is still attached, since invalidRect ignores detached views. The
	// frame lookup below also needs the flag still set.
	invalid ();
	if (CFrame* frame = getFrame ())
		frame->onViewRemoved (this);
	attachedFlag = false;
	notifyViewListeners ([this] (IViewListener* l) { l->viewRemoved (this); });
	return true;
}

void CView::drawRect (CDrawContext* context, const CRect&)
{
	draw (context);
}

bool CView::coversOpaquely (const CRect& area, const CPoint& offset, double scale) const
{
	if (!visible || !drawsOpaque ())
		return false;
	// In pixels, as the draw context maps units: the pixels drawing inside area may touch, and
	// the view's exact edges (pixels cut by an edge are blended, so they are not covered).
	const double left = std::floor ((area.left + offset.x) * scale);
	const double top = std::floor ((area.top + offset.y) * scale);
	const double right = std::ceil ((area.right + offset.x) * scale);
	const double bottom = std::ceil ((area.bottom + offset.y) * scale);
	// Example at scale 2: an area from 0.2 to 9.6 spans pixels 0 to 20 (floor 0.4 = 0, ceil 19.2 =
	// 20). A view from 0 to 10 covers it, while a view starting at 0.25 (0.5 > 0) does not.
	return (size.left + offset.x) * scale <= left && (size.top + offset.y) * scale <= top &&
	       (size.right + offset.x) * scale >= right && (size.bottom + offset.y) * scale >= bottom;
}

void CView::invalidRect (const CRect& rect)
{
	if (!attachedFlag || !visible || !parent)
		return;
	// Each level shifts the rectangle by its parent's origin and passes it upward.
	parent->invalidRect (CRect (rect).offset (parent->size.left, parent->size.top));
}

void CView::setVisible (bool state)
{
	if (visible == state)
		return;
	// Hiding invalidates before the flag clears, and showing invalidates after it is set, because
	// invalidRect does nothing for a hidden view.
	if (!state)
		invalid ();
	visible = state;
	if (state)
		invalid ();
}

void CView::takeFocus ()
{
	notifyViewListeners ([this] (IViewListener* l) { l->viewTookFocus (this); });
}

void CView::looseFocus ()
{
	notifyViewListeners ([this] (IViewListener* l) { l->viewLostFocus (this); });
}

void CView::registerViewListener (IViewListener* listener)
{
	// Null and duplicate listeners are ignored, so each listener is told once per event.
	if (listener && std::find (viewListeners.begin (), viewListeners.end (), listener) == viewListeners.end ())
		viewListeners.push_back (listener);
}

void CView::unregisterViewListener (IViewListener* listener)
{
	viewListeners.erase (std::remove (viewListeners.begin (), viewListeners.end (), listener),
	                     viewListeners.end ());
}

} // namespace VSTGUI
