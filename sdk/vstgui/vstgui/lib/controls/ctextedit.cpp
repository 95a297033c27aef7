#include "vstgui/lib/controls/ctextedit.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/utf8.h"

namespace VSTGUI {
namespace {

// Characters below the space and DEL are no text.
bool isTypedCharacter (int32_t character)
{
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

bool CTextEdit::beginTextEditing ()
{
	CFrame* frame = getFrame ();
	if (!frame || !isVisible ())
		return false;
	if (!editing)
	{
		text = decodeUTF8 (getDisplayText ());
		editing = true;
	}
	selected = true;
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
	if (commit && commit (getEditText ()))
	{
		endEditing ();
		return true;
	}
	// The value stays; the text stays for correcting, selected for retyping.
	selected = true;
	errorShown = true;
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
	selected = false;
	text.clear ();
	clearError ();
	invalid ();
	CFrame* frame = getFrame ();
	if (frame && frame->getFocusView () == this)
		frame->setFocusView (nullptr);
}

void CTextEdit::clearError ()
{
	if (!errorShown)
		return;
	errorShown = false;
	if (CFrame* frame = getFrame ())
		frame->unregisterIdleView (this);
	invalid ();
}

void CTextEdit::edited ()
{
	selected = false;
	clearError ();
	invalid ();
}

void CTextEdit::onIdle ()
{
	if (errorShown && std::chrono::steady_clock::now () >= errorEnds)
		clearError ();
}

void CTextEdit::looseFocus ()
{
	// A click elsewhere, or the frame closing: the typed text goes.
	endEditing ();
	CParamDisplay::looseFocus ();
}

CMouseEventResult CTextEdit::onMouseDown (CPoint&, const CButtonState& buttons)
{
	if (!buttons.isLeftButton () || buttons.getModifierState () != 0)
		return kMouseEventNotHandled;
	if (editing)
	{
		// A click in the open field keeps the text and drops the selection.
		selected = false;
		invalid ();
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	return beginTextEditing () ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventNotHandled;
}

int32_t CTextEdit::onKeyDown (VstKeyCode& keyCode)
{
	if (!editing)
		return -1;
	// Shortcuts with Ctrl, Alt or Command stay the host's.
	if (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND))
		return -1;
	switch (keyCode.virt)
	{
		case VKEY_RETURN:
		case VKEY_ENTER: commitTextEditing (); return 1;
		case VKEY_ESCAPE: cancelTextEditing (); return 1;
		case VKEY_BACK:
		case VKEY_DELETE:
			if (selected)
				text.clear ();
			else if (!text.empty ())
				text.pop_back ();
			edited ();
			return 1;
		case VKEY_SPACE: keyCode.character = ' '; break;
		default: break;  // a key with a character (the number pad) types it
	}
	// Keys without a character (there is no caret to move) stay with the field, not the host.
	if (!isTypedCharacter (keyCode.character))
		return 1;
	if (selected)
		text.clear ();
	text.push_back (static_cast<char32_t> (keyCode.character));
	edited ();
	return 1;
}

void CTextEdit::draw (CDrawContext* context)
{
	if (!editing)
	{
		CParamDisplay::draw (context);
		return;
	}
	const CRect& size = getViewSize ();
	context->setFillColor (errorShown ? errorColor : editBackColor);
	context->setFrameColor (getFontColor ());
	context->setLineWidth (1.);
	context->drawRect (size, kDrawFilledAndStroked);
	const std::string utf8 = getEditText ();
	context->setFont (getFont ());
	const CCoord width = context->getStringWidth (utf8);
	CCoord left = size.left + 3.;
	if (getHoriAlign () == kCenterText)
		left = size.left + (size.getWidth () - width) / 2.;
	else if (getHoriAlign () == kRightText)
		left = size.right - 3. - width;
	// Text wider than the field scrolls so that its end, where the caret is, stays in view.
	const bool scrolled = left + width > size.right - 3.;
	if (scrolled)
		left = size.right - 3. - width;
	if (selected && !utf8.empty ())
	{
		context->setFillColor (selectionColor);
		context->drawRect (CRect (left - 1., size.top + 2., left + width + 1., size.bottom - 2.), kDrawFilled);
	}
	if (scrolled)
	{
		context->saveGlobalState ();
		CRect inside = size;
		inside.inset (1., 1.);
		context->setClipRect (inside);
		context->setFontColor (getFontColor ());
		context->drawString (utf8, CRect (left, size.top, left + width + 1., size.bottom), kLeftText);
		context->restoreGlobalState ();
	}
	else
		drawText (context, utf8);
	if (!selected)
	{
		context->setFrameColor (getFontColor ());
		context->drawLine (CPoint (left + width + 1., size.top + 3.), CPoint (left + width + 1., size.bottom - 3.));
	}
}

} // namespace VSTGUI
