// The base of every view: a reference-counted rectangle in its parent's coordinates that draws
// itself, takes mouse events and tells its listeners what happens to it.
#pragma once

#include "vstgui/lib/cbuttonstate.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/vstkeycode.h"

#include <algorithm>
#include <vector>

namespace VSTGUI {

enum CMouseEventResult
{
	kMouseEventNotImplemented = 0,
	kMouseEventHandled,
	kMouseEventNotHandled,
	kMouseDownEventHandledButDontNeedMovedOrUpEvents,
	kMouseMoveEventHandledButDontNeedMoreEvents,
};

class CView
{
public:
	explicit CView (const CRect& size);
	CView (const CView&) = delete;
	CView& operator= (const CView&) = delete;

	// A new view carries one reference; the last forget destroys it.
	void remember () { ++references; }
	void forget ();
	int32_t getNbReference () const { return references; }

	const CRect& getViewSize () const { return size; }
	/** Moves or resizes the view within its parent; listeners hear of the change. */
	virtual void setViewSize (const CRect& newSize, bool doInvalid = true);
	CCoord getWidth () const { return size.getWidth (); }
	CCoord getHeight () const { return size.getHeight (); }
	/** Where the given point of this view's parent coordinates lies in the frame. */
	CPoint translateToFrame (const CPoint& inParent) const;
	/** The view's rectangle in frame coordinates. */
	CRect getFrameRect () const;

	CViewContainer* getParentView () const { return parent; }
	CFrame* getFrame () const;
	bool isAttached () const { return attachedFlag; }
	/** Called when the view joins a tree that is shown in a frame. */
	virtual bool attached (CView* parentView);
	/** Called when the view leaves that tree; the view still exists. */
	virtual bool removed (CView* parentView);

	/** Draws the whole view; the context maps the parent's coordinates to pixels. */
	virtual void draw (CDrawContext*) {}
	/** Draws the part of the view inside updateRect (parent coordinates). */
	virtual void drawRect (CDrawContext* context, const CRect& updateRect);
	/** Whether draw sets every pixel that lies wholly inside the view's rectangle, whatever lay
	    there before: then nothing beneath it needs drawing first. */
	virtual bool drawsOpaque () const { return false; }
	/** Whether the view, drawn at offset (units) and scale, sets every pixel that drawing inside
	    area (parent coordinates) touches. */
	virtual bool coversOpaquely (const CRect& area, const CPoint& offset, double scale) const;
	/** Marks the whole view for redrawing. */
	void invalid () { invalidRect (size); }
	/** Marks a rectangle of the parent's coordinates for redrawing. */
	virtual void invalidRect (const CRect& rect);

	void setVisible (bool state);
	bool isVisible () const { return visible; }
	void setMouseEnabled (bool state) { mouseEnabled = state; }
	bool getMouseEnabled () const { return mouseEnabled; }
	void setWantsFocus (bool state) { wantsFocus = state; }
	bool getWantsFocus () const { return wantsFocus; }

	// Points are in the parent's coordinates, like the view's size.
	virtual CMouseEventResult onMouseDown (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
	virtual CMouseEventResult onMouseUp (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
	virtual CMouseEventResult onMouseMoved (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
	virtual CMouseEventResult onMouseCancel () { return kMouseEventNotImplemented; }
	/** The pointer left the view while no button was held (after moves it was told of). */
	virtual CMouseEventResult onMouseExited (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
	/** Positive distances turn up; returns true when the view used the event. */
	virtual bool onWheel (const CPoint&, const float& /*distance*/, const CButtonState&) { return false; }

	/** A key for the view that has the focus, or for the view under the mouse and its parents:
	    1 when the view used it, -1 when the key is left to others (the host among them). */
	virtual int32_t onKeyDown (VstKeyCode&) { return -1; }
	virtual int32_t onKeyUp (VstKeyCode&) { return -1; }

	/** Called on each turn of the window's redraw timer while the view is registered with its
	    frame for it (CFrame::registerIdleView). */
	virtual void onIdle () {}

	/** Called by the frame when the view gains or loses the keyboard focus. */
	virtual void takeFocus ();
	virtual void looseFocus ();

	void registerViewListener (IViewListener* listener);
	void unregisterViewListener (IViewListener* listener);

	/** Hands the view a controller that it deletes after its subviews have been removed from the
	    frame and before they are destroyed. */
	void setController (IController* controller);
	IController* getController () const { return controller; }

protected:
	virtual ~CView () noexcept;
	/** Runs when the last reference goes, before the destructor. */
	virtual void beforeDelete ();
	void deleteController ();

	template <typename Notify>
	void notifyViewListeners (Notify notify);

private:
	friend class CViewContainer;

	CRect size;
	CViewContainer* parent {nullptr};
	int32_t references {1};
	bool attachedFlag {false};
	bool visible {true};
	bool mouseEnabled {true};
	bool wantsFocus {false};
	IController* controller {nullptr};
	std::vector<IViewListener*> viewListeners;
};

template <typename Notify>
void CView::notifyViewListeners (Notify notify)
{
	// A listener may unregister itself or others while it is told: work on a copy and skip
	// the ones that have gone.
	const auto listeners = viewListeners;
	for (IViewListener* listener : listeners)
		if (std::find (viewListeners.begin (), viewListeners.end (), listener) != viewListeners.end ())
			notify (listener);
}

} // namespace VSTGUI
