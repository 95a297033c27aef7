// A value box that turns into a text field: a click (or beginTextEditing) opens it with the
// value's text, all of it selected, and the field takes the keys. Typing replaces the selection
// or adds to the text, Backspace and Delete remove, Enter hands the text to the commit
// function, Escape or a click elsewhere cancels. Text that the commit function refuses keeps
// the field open, selected again, and shows it in the error colour for a moment.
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

	/** Opens the field in the frame (which must show the view); false when it cannot. */
	bool beginTextEditing ();
	/** Closes the field and leaves the value as it was. */
	void cancelTextEditing ();
	/** Hands the text to the commit function; closes the field when it took it. */
	bool commitTextEditing ();

	bool isEditing () const { return editing; }
	std::string getEditText () const;
	bool isTextSelected () const { return selected; }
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

	CommitFunction commit;
	CColor editBackColor {50, 56, 66, 255};
	CColor errorColor {160, 48, 40, 255};
	CColor selectionColor {70, 110, 170, 255};
	bool editing {false};
	bool selected {false};
	bool errorShown {false};
	std::chrono::steady_clock::time_point errorEnds;
	std::u32string text;
};

} // namespace VSTGUI
