// A menu button: shows a text in a box with a down arrow; a click (or popup()) opens its list of
// entries over the frame, under the button. A click on an entry closes the list, sets the
// button's value to the entry's index and tells the listener (getLastResult() holds the index);
// a click elsewhere or Escape closes it with no choice. Titles (headings) and disabled entries
// cannot be chosen; a checked entry shows a check mark; a list taller than the frame scrolls with the wheel.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <string>
#include <vector>

namespace VSTGUI {

class CMenuItem
{
public:
	enum Flags
	{
		kNoFlags = 0,
		kDisabled = 1 << 0,
		kTitle = 1 << 1,
		kSeparator = 1 << 2,
		kChecked = 1 << 3,  // a check mark before the title: the choice in force
	};
	CMenuItem (std::string title, int32_t flags = kNoFlags) : title (std::move (title)), flags (flags) {}

	const std::string& getTitle () const { return title; }
	bool isTitle () const { return (flags & kTitle) != 0; }
	bool isSeparator () const { return (flags & kSeparator) != 0; }
	bool isChecked () const { return (flags & kChecked) != 0; }
	bool isEnabled () const { return (flags & (kDisabled | kTitle | kSeparator)) == 0; }

private:
	std::string title;
	int32_t flags;
};

class COptionMenuPopup;
class COptionMenu;

/** Hears a menu open: the entries may be made afresh just before the list shows. */
class IOptionMenuListener
{
public:
	virtual ~IOptionMenuListener () = default;
	virtual void onOptionMenuPrePopup (COptionMenu* menu) = 0;
};

class COptionMenu : public CControl
{
public:
	static constexpr CCoord kRowHeight = 18.;

	explicit COptionMenu (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

	void addEntry (const std::string& title, int32_t flags = CMenuItem::kNoFlags);
	void addSeparator ();
	void removeAllEntry ();
	int32_t getNbEntries () const { return static_cast<int32_t> (items.size ()); }
	const CMenuItem& getEntry (int32_t index) const { return items[static_cast<size_t> (index)]; }
	int32_t getLastResult () const { return lastResult; }

	/** The text the closed menu shows; too long for the menu, it ends in "…". */
	void setText (const std::string& utf8Text);
	const std::string& getText () const { return text; }
	/** A mark drawn right after the text that stays whole when the text is cut (empty: none). */
	void setTextMark (const std::string& utf8Mark);
	const std::string& getTextMark () const { return textMark; }
	void setFont (const CFontDesc& newFont);
	void setFontColor (const CColor& color);
	void setBackColor (const CColor& color);
	void setFrameColor (const CColor& color);
	void setSelectionColor (const CColor& color);
	void setDimColor (const CColor& color);

	/** Not owned; told before the list opens. */
	void registerOptionMenuListener (IOptionMenuListener* listener) { menuListener = listener; }
	void unregisterOptionMenuListener (IOptionMenuListener* listener)
	{
		if (menuListener == listener)
			menuListener = nullptr;
	}

	/** Opens the list in the frame, after the menu listener's pre-popup call; false when the
	    menu is not in an open frame or has no entries. */
	bool popup ();
	bool isPopupOpen () const { return openPopup != nullptr; }
	/** Where the open list shows the entry, in frame coordinates; empty while the list is
	    closed or scrolled away from it. */
	CRect getEntryRect (int32_t index) const;
	/** Closes the list without a choice. */
	void closePopup ();
	/** What a choice does: the value, the last result and the listener. */
	void selectEntry (int32_t index);

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;

	/** Called by this menu's list as it goes. */
	void popupClosed (COptionMenuPopup* popup);

protected:
	~COptionMenu () noexcept override;

private:
	friend class COptionMenuPopup;
	std::vector<CMenuItem> items;
	std::string text;
	std::string textMark;
	int32_t lastResult {-1};
	CFontDesc font;
	CColor fontColor {220, 220, 220, 255};
	CColor backColor {30, 30, 30, 255};
	CColor frameColor {90, 90, 90, 255};
	CColor selectionColor {70, 110, 170, 255};
	CColor dimColor {140, 140, 140, 255};
	COptionMenuPopup* openPopup {nullptr};
	IOptionMenuListener* menuListener {nullptr};
};

} // namespace VSTGUI
