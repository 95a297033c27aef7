/*
 * Keeps child views in a vector ordered bottom to top and passes the view lifecycle down the tree:
 * attaching runs the container first and then its children bottom to top, while removing runs the
 * children top first and the container last. Hit testing and the opaque-cover search walk the
 * children from the top, and drawing walks upward from the topmost child that hides the rest. A
 * child's size is relative to this container's top-left corner, so each step down subtracts that
 * corner.
 */
#include "vstgui/lib/cviewcontainer.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"

#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer (const CRect& size) : CView (size) {}

CViewContainer::~CViewContainer () noexcept = default;

void CViewContainer::beforeDelete ()
{
	// The subviews leave the frame first, then the controller goes, then the subviews die.
	const auto views = children;
	// Top child first, the reverse of the order attach walked them; children that are already
	// detached are skipped.
	std::for_each (views.rbegin (), views.rend (), [this] (CView* child) {
		if (child->isAttached ())
			child->removed (this);
	});
	deleteController ();
	// Forgetting each child drops the reference addView took over, so a child that nothing else
	// remembers is destroyed here, after the controller is gone.
	removeAll (true);
	CView::beforeDelete ();
}

bool CViewContainer::addView (CView* view)
{
	return addView (view, nullptr);
}

bool CViewContainer::addView (CView* view, CView* before)
{
	// A null view, a view that already has a parent, or the container itself is refused, and no
	// reference is taken.
	if (!view || view->parent || view == this)
		return false;
	// A null or unknown before finds end, so the view goes on top; no reference is added, because
	// the caller's reference now belongs to the container.
	auto position = std::find (children.begin (), children.end (), before);
	children.insert (position, view);
	view->parent = this;
	if (isAttached ())
		view->attached (this);
	return true;
}

bool CViewContainer::removeView (CView* view, bool withForget)
{
	auto it = std::find (children.begin (), children.end (), view);
	// Not a child: nothing is told, and the reference stays with the caller.
	if (it == children.end ())
		return false;
	// The view is told while it is still a child with its parent set.
	if (view->isAttached ())
		view->removed (this);
	// A listener told of the removal may have changed the children, even taken this one out.
	it = std::find (children.begin (), children.end (), view);
	if (it == children.end ())
		return true;
	children.erase (it);
	view->parent = nullptr;
	if (withForget)
		view->forget ();
	return true;
}

bool CViewContainer::removeAll (bool withForget)
{
	// Each turn takes whatever is topmost now, so children that a removal takes out along the way
	// are not visited twice.
	while (!children.empty ())
		removeView (children.back (), withForget);
	return true;
}

bool CViewContainer::isChild (const CView* view) const
{
	return std::find (children.begin (), children.end (), view) != children.end ();
}

CView* CViewContainer::getViewAt (const CPoint& where, bool deep, bool mouseEnabledOnly) const
{
	// Reverse order, because the child added last lies on top and wins.
	for (auto it = children.rbegin (); it != children.rend (); ++it)
	{
		CView* child = *it;
		if (!child->isVisible () || !child->getViewSize ().pointInside (where))
			continue;
		if (deep)
		{
			if (auto* container = dynamic_cast<CViewContainer*> (child))
			{
				CPoint inner = where;
				// Into the nested container's coordinates: for a child at left 10, top 20, the
				// point (15, 25) becomes (5, 5).
				inner.offset (-child->getViewSize ().left, -child->getViewSize ().top);
				if (CView* hit = container->getViewAt (inner, true, mouseEnabledOnly))
					return hit;
			}
		}
		// A container with no hit among its own children is itself the answer; with
		// mouseEnabledOnly, a disabled child is passed over and the search goes on to the views
		// beneath it.
		if (!mouseEnabledOnly || child->getMouseEnabled ())
			return child;
	}
	return nullptr;
}

void CViewContainer::setBackgroundColor (const CColor& color)
{
	// An unchanged colour causes no redraw; setting a bitmap always does.
	if (color == backgroundColor)
		return;
	backgroundColor = color;
	invalid ();
}

void CViewContainer::setBackground (std::shared_ptr<CBitmap> bitmap)
{
	background = std::move (bitmap);
	invalid ();
}

void CViewContainer::drawBackgroundRect (CDrawContext* context, const CRect&)
{
	const CRect& size = getViewSize ();
	// A bitmap, when set, replaces the colour, and a colour with alpha 0 draws nothing; both fill
	// the view's whole rectangle in parent coordinates, whatever the update rect.
	if (background)
		context->drawBitmap (*background, size);
	else if (backgroundColor.alpha)
	{
		context->setFillColor (backgroundColor);
		context->drawRect (size, kDrawFilled);
	}
}

bool CViewContainer::drawsOpaque () const
{
	// A bitmap makes this false even over a fully opaque colour, and so does any alpha below 255.
	return !background && backgroundColor.alpha == 255;
}

bool CViewContainer::coversOpaquely (const CRect& area, const CPoint& offset, double scale) const
{
	if (CView::coversOpaquely (area, offset, scale))
		return true;
	const CPoint origin = getViewSize ().getTopLeft ();
	// Otherwise a child may cover it: the area moves into the children's coordinates and the
	// offset grows by the origin, so a container at (100, 50) asks about (110, 60, 120, 70) as
	// (10, 10, 20, 20).
	return isVisible () && opaqueCover (CRect (area).offset (-origin.x, -origin.y), offset + origin, scale);
}

const CView* CViewContainer::opaqueCover (const CRect& area, const CPoint& childOffset, double scale) const
{
	// The first hit from the top is returned, even when a lower child would also cover.
	for (auto child = children.rbegin (); child != children.rend (); ++child)
		if ((*child)->coversOpaquely (area, childOffset, scale))
			return *child;
	return nullptr;
}

void CViewContainer::drawRect (CDrawContext* context, const CRect& updateRect)
{
	CRect area = updateRect;
	// An update rect outside the view draws nothing and leaves the context untouched.
	area.bound (getViewSize ());
	if (area.isEmpty ())
		return;
	context->saveGlobalState ();
	context->setClipRect (area);
	const CPoint origin = getViewSize ().getTopLeft ();
	CRect inner = area;
	inner.offset (-origin.x, -origin.y);
	// Adding this container's top-left to the context's offset lands the children's drawing on the
	// right pixels.
	const CPoint childOffset = context->getOffset () + origin;
	// Drawing may not change the tree, but a copy keeps the loop safe regardless.
	const auto views = children;
	// What a child covers opaquely is drawn by it alone: the background and the children
	// beneath it would only be painted over.
	const CView* cover = opaqueCover (inner, childOffset, context->getScaleFactor ());
	if (!cover)
		drawBackgroundRect (context, area);

	context->setOffset (childOffset);
	// Starting at the cover skips every child beneath it; the children above it still draw over
	// it.
	for (auto child = cover ? std::find (views.begin (), views.end (), cover) : views.begin (); child != views.end ();
	     ++child)
	{
		if (!(*child)->isVisible ())
			continue;
		// Each child gets only its own share of the area, clipped to it, and a child outside that
		// area is skipped.
		CRect childArea = inner;
		childArea.bound ((*child)->getViewSize ());
		if (childArea.isEmpty ())
			continue;
		context->saveGlobalState ();
		context->setClipRect (childArea);
		(*child)->drawRect (context, childArea);
		context->restoreGlobalState ();
	}
	context->restoreGlobalState ();
}

bool CViewContainer::attached (CView* parentView)
{
	// When the base refuses, the children stay detached.
	if (!CView::attached (parentView))
		return false;
	const auto views = children;
	for (CView* child : views)
		child->attached (this);
	return true;
}

bool CViewContainer::removed (CView* parentView)
{
	// A container that is not attached does nothing here, so a second call tells no child twice.
	if (!isAttached ())
		return false;
	const auto views = children;
	std::for_each (views.rbegin (), views.rend (), [this] (CView* child) { child->removed (this); });
	return CView::removed (parentView);
}

} // namespace VSTGUI
