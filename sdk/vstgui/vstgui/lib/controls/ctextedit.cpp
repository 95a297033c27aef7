/*
 * Runs the text field's edit session. The value's display text is decoded to UTF-32 so that anchor
 * and caret count characters rather than bytes, keys and clicks edit it, and commitTextEditing
 * hands the text, encoded back to UTF-8, to the commit function. When a commit is refused, the
 * view registers for idle calls so that onIdle can clear the error colour once errorEnds has
 * passed, and clearError unregisters it again. Drawing and click hit-testing both use textLeft and
 * widthOf, so a click lands on the gap where the caret is actually drawn.
 */
#include "vstgui/lib/controls/ctextedit.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/utf8.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VSTGUI {
namespace {

// Characters below the space and DEL are no text.
bool isTypedCharacter (int32_t character)
{
	// 0x10FFFF is the last Unicode code point, so larger values are refused, and so are negative
	// ones through the lower bound.
	return character >= 0x20 && character != 0x7F && character <= 0x10FFFF;
}

} // namespace

CTextEdit::CTextEdit (const CRect& size) : CParamDisplay (size) {}

CTextEdit::~CTextEdit () noexcept = default;

void CTextEdit::setEditBackColor (const CColor& color)
{
	editBackColor = color;
	invalid ();
}

void CTextEdit::setErrorColor (const CColor& color)
{
	errorColor = color;
	invalid ();
}

void CTextEdit::setSelectionColor (const CColor& color)
{
	selectionColor = color;
	invalid ();
}

std::string CTextEdit::getEditText () const
{
	return encodeUTF8 (text);
}

std::string CTextEdit::getSelectedText () const
{
	const size_t from = std::min (anchor, caret);
	// Works for either direction of selection: anchor 5 with caret 2 gives characters 2 to 4.
	return encodeUTF8 (text.substr (from, std::max (anchor, caret) - from));
}

bool CTextEdit::beginTextEditing ()
{
	CFrame* frame = getFrame ();
	if (!frame || !isVisible ())
		return false;
	// Reopening a field that is already being edited keeps the typed text and only selects all of
	// it again.
	if (!editing)
	{
		text = decodeUTF8 (getDisplayText ());
		editing = true;
	}
	selectAll ();
	clearError ();
	frame->setFocusView (this);
	invalid ();
	return true;
}

void CTextEdit::cancelTextEditing ()
{
	endEditing ();
}

bool CTextEdit::commitTextEditing ()
{
	if (!editing)
		return false;
	// Without a commit function nothing is accepted, and the field stays open showing the error.
	if (commit && commit (getEditText ()))
	{
		endEditing ();
		return true;
	}
	// The value stays; the text stays for correcting, selected for retyping.
	selectAll ();
	errorShown = true;
	// The error colour lasts kErrorDuration from now; onIdle clears it once that time has passed.
	errorEnds = std::chrono::steady_clock::now () + kErrorDuration;
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	invalid ();
	return false;
}

void CTextEdit::endEditing ()
{
	if (!editing)
		return;
	editing = false;
	// Dropping the text and the selection makes the next beginTextEditing start again from the
	// value's display text.
	text.clear ();
	anchor = caret = 0;
	clearError ();
	invalid ();
	CFrame* frame = getFrame ();
	// The focus is cleared only when this field holds it, so another view's focus is left alone.
	if (frame && frame->getFocusView () == this)
		frame->setFocusView (nullptr);
}

void CTextEdit::clearError ()
{
	if (!errorShown)
		return;
	errorShown = false;
	// Removes the idle registration made by commitTextEditing, so idle calls stop once the error
	// is gone.
	if (CFrame* frame = getFrame ())
		frame->unregisterIdleView (this);
	invalid ();
}

void CTextEdit::edited ()
{
	clearError ();
	invalid ();
}

void CTextEdit::selectAll ()
{
	anchor = 0;
	caret = text.size ();
	invalid ();
}

void CTextEdit::moveCaret (size_t position, bool extend)
{
	// Clamped to the text length: Right at the end passes one past it, and this brings it back.
	caret = std::min (position, text.size ());
	if (!extend)
		anchor = caret;
	invalid ();
}

bool CTextEdit::eraseSelection ()
{
	if (anchor == caret)
		return false;
	const size_t from = std::min (anchor, caret);
	text.erase (from, std::max (anchor, caret) - from);
	anchor = caret = from;
	return true;
}

namespace {

// Whether the view and every container above it are visible.
bool isShown (const CView& view)
{
	// Climbs the parent views up to the top, so a field inside a hidden container counts as
	// hidden.
	for (const CView* shown = &view; shown; shown = shown->getParentView ())
		if (!shown->isVisible ())
			return false;
	return true;
}

// The tab stops, in the order of the views under the container.
void collectFocusFields (CViewContainer& container, std::vector<CTextEdit*>& fields)
{
	// Depth first: the fields inside a container come right after the container's position, before
	// its later siblings.
	for (uint32_t i = 0; i < container.getNbViews (); ++i)
	{
		CView* view = container.getView (i);
		if (auto* field = dynamic_cast<CTextEdit*> (view); field && field->isTabStop ())
			fields.push_back (field);
		if (auto* inner = dynamic_cast<CViewContainer*> (view))
			collectFocusFields (*inner, fields);
	}
}

} // namespace

void CTextEdit::commitAndMove (bool backwards)
{
	CFrame* frame = getFrame ();
	// A refused commit keeps this field open and focused, so nothing moves.
	if (!frame || !commitTextEditing ())
		return;
	std::vector<CTextEdit*> fields;
	collectFocusFields (*frame, fields);
	const auto self = std::find (fields.begin (), fields.end (), this);
	// When this field is not among the tab stops, there is no place to move from.
	if (self == fields.end ())
		return;
	// The nearest one after (or before) this that the user can see and click, wrapping around.
	const size_t count = fields.size ();
	const auto at = static_cast<size_t> (self - fields.begin ());
	for (size_t step = 1; step <= count; ++step)
	{
		// With 4 fields and this one at index 1, going forward visits 2, 3, 0 and then 1, and
		// going back visits 0, 3, 2 and then 1. Adding count before subtracting keeps the unsigned
		// index from wrapping below zero.
		CTextEdit* next = fields[(backwards ? at + count - step : at + step) % count];
		// The last step comes back to this field, which reopens it when no other field can take
		// the focus.
		if (isShown (*next) && next->getMouseEnabled () && next->beginTextEditing ())
			return;
	}
}

void CTextEdit::onIdle ()
{
	// Checked on each idle call, so the error lasts at least kErrorDuration, and longer when idle
	// calls come late.
	if (errorShown && std::chrono::steady_clock::now () >= errorEnds)
		clearError ();
}

void CTextEdit::looseFocus ()
{
	// A click elsewhere, or the frame closing: the typed text goes.
	endEditing ();
	CParamDisplay::looseFocus ();
}

CMouseEventResult CTextEdit::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	// Right clicks, and clicks with any modifier held, are left unhandled.
	if (!buttons.isLeftButton () || buttons.getModifierState () != 0)
		return kMouseEventNotHandled;
	if (editing)
	{
		// A click in the open field keeps the text and puts the caret where it points.
		moveCaret (caretIndexAt (where.x), false);
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	return beginTextEditing () ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventNotHandled;
}

int32_t CTextEdit::onKeyDown (VstKeyCode& keyCode)
{
	// A closed field takes no keys at all.
	if (!editing)
		return -1;
	// Shortcuts with Ctrl, Alt or Command stay the host's.
	if (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND))
		return -1;
	const bool shift = (keyCode.modifier & MODIFIER_SHIFT) != 0;
	switch (keyCode.virt)
	{
		case VKEY_RETURN:
		case VKEY_ENTER: commitTextEditing (); return 1;
		case VKEY_ESCAPE: cancelTextEditing (); return 1;
		case VKEY_TAB:
			// Tab is consumed even in a field that is not a tab stop, so it never reaches the host
			// from an open field.
			if (tabStop)
				commitAndMove (shift);
			return 1;
		case VKEY_LEFT:
			// Without Shift a selection collapses to its start, else the caret steps back.
			if (!shift && anchor != caret)
				moveCaret (std::min (anchor, caret), false);
			else
				moveCaret (caret > 0 ? caret - 1 : 0, shift);
			return 1;
		case VKEY_RIGHT:
			if (!shift && anchor != caret)
				moveCaret (std::max (anchor, caret), false);
			else
				moveCaret (caret + 1, shift);
			return 1;
		case VKEY_HOME: moveCaret (0, shift); return 1;
		case VKEY_END: moveCaret (text.size (), shift); return 1;
		case VKEY_BACK:
			if (!eraseSelection () && caret > 0)
			{
				text.erase (caret - 1, 1);
				// Backspace at caret 3 removes character 2 and leaves both caret and anchor at 2.
				anchor = --caret;
			}
			edited ();
			return 1;
		case VKEY_DELETE:
			if (!eraseSelection () && caret < text.size ())
				text.erase (caret, 1);
			edited ();
			return 1;
		// Space is given a character here, so the typing code below inserts it even when the key
		// code carries none.
		case VKEY_SPACE: keyCode.character = ' '; break;
		default: break;  // a key with a character (the number pad) types it
	}
	// Other keys without a character stay with the field, not the host.
	if (!isTypedCharacter (keyCode.character))
		return 1;
	// Typing replaces the selection: with "ab" all selected, typing "x" leaves "x" with the caret
	// at 1.
	eraseSelection ();
	text.insert (caret, 1, static_cast<char32_t> (keyCode.character));
	anchor = ++caret;
	edited ();
	return 1;
}

CCoord CTextEdit::widthOf (CDrawContext& context, size_t characters) const
{
	// Measures the UTF-8 form of the first characters, the same encoding that draw hands to
	// drawString.
	return context.getStringWidth (encodeUTF8 (text.substr (0, characters)));
}

CCoord CTextEdit::textLeft (CDrawContext& context) const
{
	const CRect& size = getViewSize ();
	const CCoord width = widthOf (context, text.size ());
	// Text wider than the field scrolls so that the caret stays in view.
	if (width > size.getWidth () - 6.)
		return std::min (size.left + 3., size.right - 3. - widthOf (context, caret));
	if (getHoriAlign () == kCenterText)
		return size.left + (size.getWidth () - width) / 2.;
	if (getHoriAlign () == kRightText)
		return size.right - 3. - width;
	return size.left + 3.;
}

size_t CTextEdit::caretIndexAt (CCoord x)
{
	// Measuring text needs a drawing context; a one-pixel buffer serves.
	PixelBuffer scratch (1, 1);
	CDrawContext measure (scratch, 1., CRect (0, 0, 1, 1));
	measure.setFont (getFont ());
	const CCoord left = textLeft (measure);
	// The gap between characters nearest to x.
	size_t best = 0;
	// Index 0 is the gap before the first character; on a tie the earlier gap wins, because only a
	// strictly smaller distance replaces it.
	CCoord bestDistance = std::abs (x - left);
	for (size_t index = 1; index <= text.size (); ++index)
	{
		const CCoord distance = std::abs (x - (left + widthOf (measure, index)));
		if (distance < bestDistance)
		{
			best = index;
			bestDistance = distance;
		}
	}
	return best;
}

void CTextEdit::draw (CDrawContext* context)
{
	if (!editing)
	{
		CParamDisplay::draw (context);
		return;
	}
	const CRect& size = getViewSize ();
	// A refused commit shows as the error colour in the background.
	context->setFillColor (errorShown ? errorColor : editBackColor);
	context->setFrameColor (getFontColor ());
	context->setLineWidth (1.);
	context->drawRect (size, kDrawFilledAndStroked);
	context->setFont (getFont ());
	const CCoord left = textLeft (*context);
	const std::string utf8 = getEditText ();
	// This is the same test that textLeft uses, so the clipped path is taken exactly when the text
	// is scrolled.
	const bool scrolled = widthOf (*context, text.size ()) > size.getWidth () - 6.;
	if (anchor != caret)
	{
		const CCoord from = left + widthOf (*context, std::min (anchor, caret));
		const CCoord to = left + widthOf (*context, std::max (anchor, caret));
		context->setFillColor (selectionColor);
		// The highlight reaches one unit past each end of the selection and leaves two units free
		// at the top and bottom.
		context->drawRect (CRect (from - 1., size.top + 2., to + 1., size.bottom - 2.), kDrawFilled);
	}
	if (scrolled)
	{
		context->saveGlobalState ();
		CRect inside = size;
		inside.inset (1., 1.);
		// Scrolled text runs past the field, so it is clipped just inside the frame line;
		// restoring the state removes the clip again.
		context->setClipRect (inside);
		context->setFontColor (getFontColor ());
		context->drawString (utf8, CRect (left, size.top, left + widthOf (*context, text.size ()) + 1., size.bottom),
		                     kLeftText);
		context->restoreGlobalState ();
	}
	else
		drawText (context, utf8);
	if (anchor == caret)
	{
		// The caret line is drawn only when nothing is selected.
		const CCoord x = left + widthOf (*context, caret) + 1.;
		context->setFrameColor (getFontColor ());
		context->drawLine (CPoint (x, size.top + 3.), CPoint (x, size.bottom - 3.));
	}
}

} // namespace VSTGUI
