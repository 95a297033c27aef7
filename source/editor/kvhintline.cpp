#include "editor/kvhintline.h"

#include "controller/plugcontroller.h"

namespace kv {

using namespace VSTGUI;

KvHintLine::KvHintLine (const CRect& size, PlugController& controller)
: CTextLabel (size), controller (controller), listener (Steinberg::owned (new ChangeListener ([this] { showNoteOrHint (); })))
{
}

KvHintLine::~KvHintLine () noexcept
{
	if (listening)
		controller.removeDependent (listener);
}

bool KvHintLine::attached (CView* parent)
{
	// The description's attributes (the hint among them) are applied after construction.
	hint = getText ();
	if (!listening)
	{
		controller.addDependent (listener);
		listening = true;
	}
	showNoteOrHint ();
	return CTextLabel::attached (parent);
}

bool KvHintLine::removed (CView* parent)
{
	if (listening)
	{
		controller.removeDependent (listener);
		listening = false;
	}
	return CTextLabel::removed (parent);
}

void KvHintLine::showNoteOrHint ()
{
	const std::string& note = controller.getEditorNote ();
	const UTF8String& shown = note.empty () ? hint : UTF8String (note);
	if (shown != getText ())
	{
		setText (shown);
		invalid ();
	}
}

} // namespace kv
