#include "editor/kvhintline.h"

#include "controller/plugcontroller.h"
#include "editor/plugaboutcontroller.h"

#include <algorithm>

namespace kv {

using namespace VSTGUI;

KvHintLine::KvHintLine (const CRect& size, PlugController& controller)
: CTextLabel (size), controller (controller),
  listener (Steinberg::owned (new ChangeListener ([this] { showNoteOrHint (); })))
{
	controller.addDependent (listener);
}

KvHintLine::~KvHintLine () noexcept
{
	controller.removeDependent (listener);
}

bool KvHintLine::attached (CView* parent)
{
	// The description's attributes (the hint among them) are applied after construction.
	hint = getText ();
	const bool result = CTextLabel::attached (parent);
	showNoteOrHint ();
	return result;
}

void KvHintLine::showNoteOrHint ()
{
	// Until it is attached the line holds the description's hint, not yet taken.
	if (!isAttached ())
		return;
	// The about text, shown in this row, takes it whole while it shows.
	const auto& abouts = controller.getAboutControllers ();
	const bool aboutShows = std::any_of (abouts.begin (), abouts.end (), [this] (const auto* about) {
		const CTextLabel* label = about->showingLabel ();
		return label && label->getFrame () == getFrame ();
	});
	const std::string& note = controller.getEditorNote ();
	const UTF8String shown = aboutShows ? UTF8String () : note.empty () ? hint : UTF8String (note);
	if (shown != getText ())
	{
		setText (shown);
		invalid ();
	}
}

} // namespace kv
