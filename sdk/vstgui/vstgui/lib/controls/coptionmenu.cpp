/*
 * Shows a menu button whose list of entries opens as a temporary view over the whole frame.
 * popup() creates a COptionMenuPopup, measures and places it, adds it to the frame and gives it
 * focus; the menu keeps a plain pointer to it in openPopup. The popup remembers the menu for its
 * whole life. When it is destroyed, it calls popupClosed, which clears openPopup and redraws the
 * frame, and then forgets the menu. A click in the list closes it first and only then passes an
 * enabled entry to selectEntry, which sends the change as one edit.
 */
#include "vstgui/lib/controls/coptionmenu.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

/** The open list: a view over the whole frame (a click outside the list closes it) that draws
    only the list. */
class COptionMenuPopup : public CView
{
public:
	COptionMenuPopup (COptionMenu& menu, const CRect& frameSize) : CView (frameSize), menu (&menu)
	{
		// Balanced by forget in the destructor, so the menu outlives the list that points at it.
		menu.remember ();
		// Focus is what brings Escape to onKeyDown.
		setWantsFocus (true);
	}

	/** Places the list under the menu (above where the frame ends first), as wide as the
	    widest entry. */
	void place (CDrawContext* measure)
	{
		const CRect& frame = getViewSize ();
		const CRect button = menu->getFrameRect ();
		CCoord width = button.getWidth ();
		if (measure)
		{
			measure->setFont (menu->font);
			// Each title widens the list to its text width plus 28 for the check column and
			// margins; the list is never narrower than the button.
			for (const CMenuItem& item : menu->items)
				width = std::max (width, measure->getStringWidth (item.getTitle ()) + 28.);
		}
		width = std::min (width, frame.getWidth ());
		// Each row is kRowHeight tall, with 2 pixels above and below the rows; 5 entries want 94.
		const CCoord wanted = COptionMenu::kRowHeight * static_cast<CCoord> (menu->items.size ()) + 4.;
		const CCoord height = std::min (wanted, frame.getHeight ());
		CCoord top = button.bottom;
		// A list that would run past the frame's bottom is moved up until its bottom meets it, but
		// never above the frame's top.
		if (top + height > frame.bottom)
			top = std::max (frame.top, frame.bottom - height);
		const CCoord left = std::min (button.left, frame.right - width);
		list = CRect (left, top, left + width, top + height);
		// Rounded down so only whole rows show; a 300-high frame with 20 entries shows 16 rows
		// (296 / 18) and scrolls the rest.
		visibleRows = static_cast<int32_t> ((height - 4.) / COptionMenu::kRowHeight);
	}

	void draw (CDrawContext* context) override
	{
		context->setLineWidth (1.);
		context->setFillColor (menu->backColor);
		context->setFrameColor (menu->frameColor);
		context->drawRect (list, kDrawFilledAndStroked);
		context->setFont (menu->font);
		for (int32_t row = 0; row < visibleRows; ++row)
		{
			const int32_t index = firstRow + row;
			if (index >= menu->getNbEntries ())
				break;
			const CMenuItem& item = menu->getEntry (index);
			const CRect area = rowRect (row);
			// Only enabled entries light up under the mouse; titles, separators and disabled rows
			// do not.
			if (index == hoverIndex && item.isEnabled ())
			{
				context->setFillColor (menu->selectionColor);
				context->drawRect (area, kDrawFilled);
			}
			if (item.isSeparator ())
			{
				context->setFrameColor (menu->frameColor);
				context->drawLine (CPoint (area.left + 4., area.getCenter ().y), CPoint (area.right - 4., area.getCenter ().y));
				continue;
			}
			context->setFontColor (item.isEnabled () ? menu->fontColor : menu->dimColor);
			CRect text = area;
			if (item.isChecked ())
				context->drawString ("\u2713", CRect (text.left + 3., text.top, text.left + 16., text.bottom), kLeftText);
			// Titles start further left, while entries keep the room for the check mark.
			text.left += item.isTitle () ? 6. : 16.;
			context->drawString (item.getTitle (), text, kLeftText);
		}
		// Rows above or below the window onto the list.
		context->setFontColor (menu->dimColor);
		if (firstRow > 0)
			context->drawString ("\u25B2", CRect (list.right - 18., list.top, list.right, list.top + 14.), kCenterText);
		if (firstRow + visibleRows < menu->getNbEntries ())
			context->drawString ("\u25BC", CRect (list.right - 18., list.bottom - 14., list.right, list.bottom), kCenterText);
	}

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override
	{
		const int32_t index = list.pointInside (where) ? indexAt (where) : -1;
		// The owner holds its own reference across close(), since removing this view runs the
		// destructor and drops the popup's reference to the menu.
		COptionMenu* owner = menu;
		owner->remember ();
		close ();  // this view is gone from here on
		// Any click closes the list; only a left click on an enabled entry also chooses it.
		if (buttons.isLeftButton () && index >= 0 && owner->getEntry (index).isEnabled ())
			owner->selectEntry (index);
		owner->forget ();
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}

	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState&) override
	{
		const int32_t index = list.pointInside (where) ? indexAt (where) : -1;
		if (index != hoverIndex)
		{
			hoverIndex = index;
			// Redraws only when the hovered row changes.
			invalidRect (list);
		}
		return kMouseEventHandled;
	}

	bool onWheel (const CPoint&, const float& distance, const CButtonState&) override
	{
		const int32_t most = std::max (0, menu->getNbEntries () - visibleRows);
		// A positive distance scrolls three rows toward the top. most stops scrolling once the
		// last entry reaches the bottom of the window.
		const int32_t step = distance > 0.f ? -3 : 3;
		const int32_t first = std::clamp (firstRow + step, 0, most);
		if (first != firstRow)
		{
			firstRow = first;
			invalidRect (list);
		}
		return true;
	}

	int32_t onKeyDown (VstKeyCode& key) override
	{
		if (key.virt != VKEY_ESCAPE)
			return -1;
		close ();
		return 1;
	}

	void close ()
	{
		if (CFrame* frame = getFrame ())
		{
			// Focus is cleared first so the frame keeps no focus on a view it is about to remove.
			if (frame->getFocusView () == this)
				frame->setFocusView (nullptr);
			frame->removeView (this, true);
		}
	}

	const CRect& getList () const { return list; }

	CRect entryRect (int32_t index) const
	{
		const int32_t row = index - firstRow;
		// A negative index, an index past the last entry or one scrolled out of the window gives
		// an empty rect.
		if (row < 0 || row >= visibleRows || index >= menu->getNbEntries ())
			return CRect ();
		return rowRect (row);
	}

protected:
	~COptionMenuPopup () noexcept override
	{
		// Clears the menu's pointer and redraws before the reference to the menu is dropped.
		menu->popupClosed (this);
		menu->forget ();
	}

private:
	CRect rowRect (int32_t row) const
	{
		const CCoord top = list.top + 2. + COptionMenu::kRowHeight * static_cast<CCoord> (row);
		return CRect (list.left + 1., top, list.right - 1., top + COptionMenu::kRowHeight);
	}

	int32_t indexAt (const CPoint& where) const
	{
		// floor rather than truncation, so a point just above the first row gives -1 instead of
		// row 0.
		const auto row = static_cast<int32_t> (std::floor ((where.y - list.top - 2.) / COptionMenu::kRowHeight));
		if (row < 0 || row >= visibleRows || firstRow + row >= menu->getNbEntries ())
			return -1;
		return firstRow + row;
	}

	COptionMenu* menu;
	CRect list;
	int32_t visibleRows {0};
	int32_t firstRow {0};
	int32_t hoverIndex {-1};
};

COptionMenu::COptionMenu (const CRect& size, IControlListener* listener, int32_t tag)
: CControl (size, listener, tag)
{
}

COptionMenu::~COptionMenu () noexcept = default;

void COptionMenu::addEntry (const std::string& title, int32_t flags)
{
	items.emplace_back (title, flags);
}

void COptionMenu::addSeparator ()
{
	items.emplace_back (std::string (), CMenuItem::kSeparator);
}

void COptionMenu::removeAllEntry ()
{
	items.clear ();
}

void COptionMenu::setText (const std::string& utf8Text)
{
	if (text == utf8Text)
		return;
	text = utf8Text;
	invalid ();
}

void COptionMenu::setTextMark (const std::string& utf8Mark)
{
	if (textMark == utf8Mark)
		return;
	textMark = utf8Mark;
	invalid ();
}

void COptionMenu::setFont (const CFontDesc& newFont)
{
	font = newFont;
	invalid ();
}

void COptionMenu::setFontColor (const CColor& color)
{
	fontColor = color;
	invalid ();
}

void COptionMenu::setBackColor (const CColor& color)
{
	backColor = color;
	invalid ();
}

void COptionMenu::setFrameColor (const CColor& color)
{
	frameColor = color;
	invalid ();
}

void COptionMenu::setSelectionColor (const CColor& color)
{
	selectionColor = color;
}

void COptionMenu::setDimColor (const CColor& color)
{
	dimColor = color;
}

bool COptionMenu::popup ()
{
	CFrame* frame = getFrame ();
	// Only one list at a time; a call while the list is open returns false.
	if (!frame || openPopup)
		return false;
	// The listener is called before the emptiness check, so it may fill the entries just in time.
	if (menuListener)
		menuListener->onOptionMenuPrePopup (this);
	if (items.empty ())
		return false;
	// Sized to the whole frame so clicks anywhere outside the list reach it and close it.
	auto* list = new COptionMenuPopup (*this, frame->getViewSize ());
	// Measuring text needs a drawing context; a one-pixel buffer serves.
	PixelBuffer scratch (1, 1);
	CDrawContext measure (scratch, 1., CRect (0, 0, 1, 1));
	list->place (&measure);
	// Set before the list is added, so isPopupOpen and getEntryRect work as soon as it shows.
	openPopup = list;
	frame->addView (list);
	frame->setFocusView (list);
	list->invalidRect (list->getList ());
	return true;
}

CRect COptionMenu::getEntryRect (int32_t index) const
{
	return openPopup ? openPopup->entryRect (index) : CRect ();
}

void COptionMenu::closePopup ()
{
	if (openPopup)
		openPopup->close ();
}

void COptionMenu::popupClosed (COptionMenuPopup* popup)
{
	// Only the list that openPopup names clears the pointer.
	if (popup == openPopup)
		openPopup = nullptr;
	// The whole frame is redrawn because the list covered far more than this control.
	if (CFrame* frame = getFrame ())
		frame->invalid ();
}

void COptionMenu::selectEntry (int32_t index)
{
	if (index < 0 || index >= getNbEntries ())
		return;
	lastResult = index;
	// The maximum is never below 1, so a single-entry menu still has a non-zero maximum; with 5
	// entries the maximum is 4, the last index.
	setMax (static_cast<float> (std::max (1, getNbEntries () - 1)));
	beginEdit ();
	setValue (static_cast<float> (index));
	valueChanged ();
	endEdit ();
}

void COptionMenu::draw (CDrawContext* context)
{
	const CRect& size = getViewSize ();
	context->setLineWidth (1.);
	context->setFillColor (backColor);
	context->setFrameColor (frameColor);
	context->drawRoundRect (size, 4., kDrawFilledAndStroked);
	context->setFont (font);
	context->setFontColor (fontColor);
	CRect textArea = size;
	textArea.left += 8.;
	textArea.right -= 18.;
	// The text is fitted to the width left after the mark, so the mark is never cut. The 8 pixels
	// on the left and 18 on the right leave room for the arrow.
	context->drawString (context->fitString (text, textArea.getWidth () - context->getStringWidth (textMark)) + textMark,
	                     textArea, kLeftText);
	context->setFontColor (dimColor);
	context->drawString ("\u25BE", CRect (size.right - 18., size.top, size.right - 4., size.bottom), kCenterText);
}

CMouseEventResult COptionMenu::onMouseDown (CPoint&, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	popup ();
	// The list takes over the rest of the gesture, so this control needs no move or up events.
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
