/*
 * Connects the header's undo, redo, A | B switch and copy buttons to the controller. The
 * constructor makes this a dependent of the controller through a ChangeListener, so each kChanged
 * runs update, which greys undo and redo, sets the switch's segment and sets the copy title from
 * the slot that plays. verifyView records each tagged control and becomes its listener;
 * valueChanged turns clicks into controller calls.
 */
#include "editor/edithistorycontroller.h"

#include "controller/plugcontroller.h"

#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/lib/controls/ctextbutton.h"

#include <string>

namespace kv {

using namespace VSTGUI;


EditHistoryController::EditHistoryController (PlugController& controller)
: controller (controller),
  listener (Steinberg::owned (new ChangeListener ([this] { update (); })))
{
	// Until the destructor removes it, each change the controller announces reaches update.
	controller.addDependent (listener);
}

// The editor deletes this controller while its views still exist: they must not call it.
EditHistoryController::~EditHistoryController ()
{
	controller.removeDependent (listener);
	for (CControl* control : std::initializer_list<CControl*> {undoButton, redoButton, copyButton, compareSwitch})
		if (control && control->getListener () == this)
			control->setListener (nullptr);
}

CView* EditHistoryController::verifyView (CView* view, const UIAttributes&, const IUIDescription*)
{
	auto* control = dynamic_cast<CControl*> (view);
	// Views that are not controls pass through untouched.
	if (!control)
		return view;
	switch (control->getTag ())
	{
		case HistoryTags::kUndo: undoButton = dynamic_cast<CTextButton*> (control); break;
		case HistoryTags::kRedo: redoButton = dynamic_cast<CTextButton*> (control); break;
		case HistoryTags::kCompareCopy: copyButton = dynamic_cast<CTextButton*> (control); break;
		case HistoryTags::kCompareAB: compareSwitch = dynamic_cast<CSegmentButton*> (control); break;
		// Controls with other tags keep their own listener and are not recorded.
		default: return view;
	}
	control->setListener (this);
	// Shows the current state at once instead of waiting for the next change notification.
	update ();
	return view;
}

void EditHistoryController::update ()
{
	const auto enable = [] (CTextButton* button, bool enabled) {
		// Only a changed state is set and redrawn, so repeated notifications do not repaint.
		if (button && button->getMouseEnabled () != enabled)
		{
			button->setMouseEnabled (enabled);
			button->invalid ();
		}
	};
	enable (undoButton, controller.canUndo ());
	enable (redoButton, controller.canRedo ());
	// Segment 1 stands for B and 0 for A.
	if (compareSwitch && compareSwitch->getSelectedSegment () != (controller.isPlayingB () ? 1 : 0))
		compareSwitch->setSelectedSegment (controller.isPlayingB () ? 1 : 0);
	// While B plays this is index 1, "B → A".
	const std::string copyTitle = kCopyTitles[controller.isPlayingB () ? 1 : 0];
	if (copyButton && copyButton->getTitle () != copyTitle)
		copyButton->setTitle (copyTitle);
}

void EditHistoryController::valueChanged (CControl* control)
{
	if (!control)
		return;
	if (control == compareSwitch)
	{
		// The switch shows the letter that plays; a click on the other letter switches.
		if (compareSwitch->getSelectedSegment () != (controller.isPlayingB () ? 1 : 0))
			controller.switchCompare ();
		// Realigns the segment and the copy title with the slot now playing.
		update ();
		return;
	}
	// The kick buttons act on release inside, with their value at the top.
	if (control->getValueNormalized () < 0.5f)
		return;
	if (control == undoButton)
		controller.undo ();
	else if (control == redoButton)
		controller.redo ();
	else if (control == copyButton)
	{
		// While A plays, the notice reads "Copied A → B" and says B now holds A's settings.
		const std::string from = controller.isPlayingB () ? "B" : "A";
		const std::string to = controller.isPlayingB () ? "A" : "B";
		controller.copyToOtherSlot ();
		controller.showPresetMessage ("Copied " + from + " \u2192 " + to + "\n" + to + " now holds the same settings as " +
		                                  from + ".",
		                              false);
	}
}

} // namespace kv
