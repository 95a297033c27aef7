// A view that holds other views in order (later ones on top), with a background colour or image.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cview.h"

#include <memory>

namespace VSTGUI {

class CViewContainer : public CView
{
public:
	explicit CViewContainer (const CRect& size);

	/** Adds the view on top of the others, taking over the caller's reference. */
	bool addView (CView* view);
	/** Adds the view just below `before`, or on top when `before` is no child. */
	bool addView (CView* view, CView* before);
	/** Takes the view out; with forget the container's reference goes too. */
	bool removeView (CView* view, bool withForget = true);
	bool removeAll (bool withForget = true);
	bool isChild (const CView* view) const;
	uint32_t getNbViews () const { return static_cast<uint32_t> (children.size ()); }
	CView* getView (uint32_t index) const { return index < children.size () ? children[index] : nullptr; }
	/** The topmost visible view under the point (this container's own coordinates), searching
	    nested containers when deep is set; null when there is none. */
	CView* getViewAt (const CPoint& where, bool deep = false, bool mouseEnabledOnly = false) const;

	void setBackgroundColor (const CColor& color);
	const CColor& getBackgroundColor () const { return backgroundColor; }
	void setBackground (std::shared_ptr<CBitmap> bitmap);
	const std::shared_ptr<CBitmap>& getBackground () const { return background; }

	void drawRect (CDrawContext* context, const CRect& updateRect) override;
	/** The background colour fills the view (a subclass that draws its own background says
	    what that covers). */
	bool drawsOpaque () const override;
	/** Covered by the background or by a child. */
	bool coversOpaquely (const CRect& area, const CPoint& offset, double scale) const override;
	/** The topmost child that covers what drawing inside area (children's coordinates) touches,
	    drawn at childOffset and scale; null when none does. */
	const CView* opaqueCover (const CRect& area, const CPoint& childOffset, double scale) const;
	bool attached (CView* parentView) override;
	bool removed (CView* parentView) override;

protected:
	~CViewContainer () noexcept override;
	void beforeDelete () override;
	virtual void drawBackgroundRect (CDrawContext* context, const CRect& updateRect);

private:
	std::vector<CView*> children;
	CColor backgroundColor {kTransparentCColor};
	std::shared_ptr<CBitmap> background;
};

} // namespace VSTGUI
