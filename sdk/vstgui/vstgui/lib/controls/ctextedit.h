// A value box that turns into a text field: a click (or beginTextEditing) opens it with the
// value's text, all of it selected, and the field takes the keys. The caret moves with Left,
// Right, Home and End (Shift extends the selection from where it started); a click in the open
// field puts the caret at the character clicked. Typing replaces the selection or goes in at the
// caret, Backspace and Delete remove the selection or the character before or after the caret.
// Enter hands the text to the commit function, Escape or a click elsewhere cancels. In a field
// that is a tab stop, Tab (Shift+Tab) commits and opens the next (previous) tab stop that is
// shown, in the order of the frame's views, wrapping around. Text that the commit function refuses keeps the
// field open, selected again, and shows it in the error colour for a moment.
#pragma once

#include "vstgui/lib/controls/cparamdisplay.h"

#include <chrono>
#include <functional>
#include <string>

namespace VSTGUI {

class CTextEdit : public CParamDisplay
{
public:
	/** Takes the typed text (UTF-8); false when it does not convert, and nothing changed. */
	using CommitFunction = std::function<bool (const std::string& utf8Text)>;

	static constexpr std::chrono::milliseconds kErrorDuration {800};

	explicit CTextEdit (const CRect& size);

	void setCommitFunction (CommitFunction function) { commit = std::move (function); }
	void setEditBackColor (const CColor& color);
	void setErrorColor (const CColor& color);
	void setSelectionColor (const CColor& color);
	/** Tab stops are the fields that Tab moves between; in others Tab does nothing. */
	void setTabStop (bool state) { tabStop = state; }
	bool isTabStop () const { return tabStop; }

	/** Opens the field in the frame (which must show the view); false when it cannot. */
	bool beginTextEditing ();
	/** Closes the field and leaves the value as it was. */
	void cancelTextEditing ();
	/** Hands the text to the commit function; closes the field when it took it. */
	bool commitTextEditing ();

	bool isEditing () const { return editing; }
	std::string getEditText () const;
	/** True while some of the text is selected. */
	bool isTextSelected () const { return anchor != caret; }
	/** The selected text (UTF-8), empty when nothing is. */
	std::string getSelectedText () const;
	/** The caret's place: the number of characters before it. */
	size_t getCaretPosition () const { return caret; }
	bool showsError () const { return errorShown; }

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	int32_t onKeyDown (VstKeyCode& keyCode) override;
	void onIdle () override;
	void looseFocus () override;

protected:
	~CTextEdit () noexcept override;

private:
	void endEditing ();
	void clearError ();
	void edited ();
	void selectAll ();
	/** Moves the caret; the selection then runs from where it started when extending. */
	void moveCaret (size_t position, bool extend);
	/** Removes the selected characters; false when none were. */
	bool eraseSelection ();
	/** Commits, then opens the neighbouring field that takes the focus. */
	void commitAndMove (bool backwards);
	/** Where the text starts and how wide its first characters are, for the caret and clicks. */
	CCoord textLeft (CDrawContext& context) const;
	CCoord widthOf (CDrawContext& context, size_t characters) const;
	size_t caretIndexAt (CCoord x);

	CommitFunction commit;
	CColor editBackColor {50, 56, 66, 255};
	CColor errorColor {160, 48, 40, 255};
	CColor selectionColor {70, 110, 170, 255};
	bool tabStop {false};
	bool editing {false};
	bool errorShown {false};
	std::chrono::steady_clock::time_point errorEnds;
	std::u32string text;
	// The selection runs between anchor and caret (character indices); equal, nothing selected.
	size_t anchor {0};
	size_t caret {0};
};

} // namespace VSTGUI
