/*
 * Builds the preset bar's single row: two arrow buttons step through presets, an option menu shows
 * the current name and modified mark and lists "Save as" with each group's presets, and a hidden
 * text field takes the menu's place to name a new preset. One ChangeListener on the controller and
 * on every parameter object calls update, so the name and mark follow any change. fillMenu
 * rebuilds the entries and a matching actions vector on each popup, and valueChanged maps the
 * chosen index back through that vector. onIdle reopens an open menu once a scan finishes and
 * gives the place back to the menu when editing stops.
 */
#include "editor/kvpresetbar.h"

#include "controller/plugcontroller.h"
#include "params/parameters.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextbutton.h"
#include "vstgui/lib/controls/ctextedit.h"

#include <new>

namespace kv {

using namespace VSTGUI;

namespace {

// Every child is one row tall; the arrows take 24 units each with 4-unit gaps, so the name area
// starts at 2*24 + 2*4 = 56.
constexpr CCoord kRowHeight = 22.;
constexpr CCoord kArrowWidth = 24.;
constexpr CCoord kGap = 4.;

} // namespace

CTextButton* makePresetButton (const std::string& title, const KvPresetBar::Style& style, IControlListener* listener,
                               const CFontDesc& font)
{
	// With nothrow a failed allocation yields nullptr, which every caller checks before adding or
	// using the view.
	auto* button = new (std::nothrow) CTextButton (CRect (), listener, -1, title);
	if (!button)
		return nullptr;
	button->setFont (font);
	button->setTextColor (style.text);
	button->setTextColorHighlighted (style.well);
	button->setFrameColor (style.frame);
	button->setHighlightColor (style.accent);
	return button;
}

void styleMenu (COptionMenu& menu, const KvPresetBar::Style& style)
{
	menu.setFont (style.font);
	menu.setFontColor (style.text);
	menu.setBackColor (style.well);
	menu.setFrameColor (style.frame);
	menu.setSelectionColor (style.selection);
	menu.setDimColor (style.dim);
}

KvPresetBar::KvPresetBar (const CRect& size, PlugController& controller, const Style& style)
: CViewContainer (size), controller (controller), style (style),
  listener (Steinberg::owned (new ChangeListener ([this] { update (); })))
{
	// Any of the four children may be null after a failed allocation; every later use checks its
	// pointer first.
	previous = makePresetButton (kPreviousTitle, style, this, style.smallFont);
	next = makePresetButton (kNextTitle, style, this, style.smallFont);
	// This bar listens to the menu twice: as control listener for the chosen entry and as option
	// menu listener to fill the entries before each popup.
	menu = new (std::nothrow) COptionMenu (CRect (), this);
	if (menu)
	{
		styleMenu (*menu, style);
		menu->registerOptionMenuListener (this);
	}
	nameField = new (std::nothrow) CTextEdit (CRect ());
	if (nameField)
	{
		nameField->setFont (style.font);
		nameField->setFontColor (style.text);
		nameField->setBackColor (style.well);
		nameField->setFrameColor (style.accent);
		nameField->setEditBackColor (style.edit);
		nameField->setSelectionColor (style.selection);
		nameField->setErrorColor (style.warn);
		nameField->setRoundRectRadius (4.);
		// The field shows proposedName rather than a value; beginSaveAs sets that text just before
		// editing starts.
		nameField->setValueToStringFunction ([this] (float, std::string& text, CParamDisplay*) {
			text = proposedName;
			return true;
		});
		// A false result from commitName keeps the field open with what was typed.
		nameField->setCommitFunction ([this] (const std::string& typed) { return commitName (typed); });
		// The menu and the field share one rectangle, so exactly one of them is made visible at a
		// time.
		nameField->setVisible (false);
	}
	for (CView* view : std::initializer_list<CView*> {previous, next, menu, nameField})
		if (view)
			addView (view);
	layout ();
	// The mark follows every value, moved here, by the host or by a preset alike.
	controller.addDependent (listener);
	// Each parameter found is held in watchedParameters, so beforeDelete removes the listener from
	// exactly these objects.
	for (const ParamSpec& entry : parameterTable ())
		if (auto* parameter = controller.getParameterObject (entry.id))
		{
			parameter->addDependent (listener);
			watchedParameters.emplace_back (parameter);
		}
}

KvPresetBar::~KvPresetBar () noexcept = default;

// The listener leaves the controller and the same parameter objects it joined, and the menu stops
// notifying, before the container releases its children; the child pointers are cleared so no
// later call reaches them.
void KvPresetBar::beforeDelete ()
{
	controller.removeDependent (listener);
	for (const auto& parameter : watchedParameters)
		parameter->removeDependent (listener);
	watchedParameters.clear ();
	if (menu)
		menu->unregisterOptionMenuListener (this);
	previous = next = nullptr;
	menu = nullptr;
	nameField = nullptr;
	CViewContainer::beforeDelete ();
}

void KvPresetBar::setViewSize (const CRect& newSize, bool doInvalid)
{
	CViewContainer::setViewSize (newSize, doInvalid);
	layout ();
}

void KvPresetBar::layout ()
{
	const CCoord width = getViewSize ().getWidth ();
	// With a width of 200, the menu and the field both span x 56 to 200, the previous arrow 0 to
	// 24 and the next arrow 28 to 52.
	const CRect name (2. * kArrowWidth + 2. * kGap, 0., width, kRowHeight);
	if (previous)
		previous->setViewSize (CRect (0., 0., kArrowWidth, kRowHeight));
	if (next)
		next->setViewSize (CRect (kArrowWidth + kGap, 0., 2. * kArrowWidth + kGap, kRowHeight));
	if (menu)
		menu->setViewSize (name);
	if (nameField)
		nameField->setViewSize (name);
}

bool KvPresetBar::attached (CView* parent)
{
	// The idle registration drives onIdle, which collects scan results and closes a finished name
	// edit.
	const bool result = CViewContainer::attached (parent);
	// The folders are read (off this thread) when the editor opens and when the menu opens.
	controller.getPresetLibrary ().startScan ();
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	update ();
	return result;
}

std::string KvPresetBar::presetName () const
{
	const std::string& current = controller.getPresetStatus ().shown.entry.name;
	// An empty entry name means no preset is shown yet.
	return current.empty () ? "No preset" : current;
}

std::string KvPresetBar::shownName () const
{
	return presetName () + (controller.isPresetModified () ? kModifiedMark : "");
}

void KvPresetBar::update ()
{
	if (!menu)
		return;
	menu->setText (presetName ());
	// The mark is set apart from the text, so presetName stays without it.
	menu->setTextMark (controller.isPresetModified () ? kModifiedMark : "");
}

void KvPresetBar::onIdle ()
{
	// A name field closed with Escape or a click elsewhere gives the place back to the menu.
	if (controller.getPresetLibrary ().collectScan () && menu && menu->isPopupOpen ())
	{
		// The open menu shows the folders' presets now that they are read.
		menu->closePopup ();
		// The flag is set around the popup so onOptionMenuPrePopup refills the entries from the
		// finished scan without starting another one.
		reopeningMenu = true;
		menu->popup ();
		reopeningMenu = false;
	}
	if (nameField && nameField->isVisible () && !nameField->isEditing ())
	{
		nameField->setVisible (false);
		if (menu)
			menu->setVisible (true);
		invalid ();
	}
}

void KvPresetBar::fillMenu ()
{
	if (!menu)
		return;
	// Entries and actions are rebuilt together so the index getLastResult returns addresses the
	// matching action; index 0 is always "Save as", and every row that cannot be chosen gets an
	// empty action.
	menu->removeAllEntry ();
	actions.clear ();
	menu->addEntry (kSaveAsEntry);
	actions.push_back ({true, false, {}});
	for (const PresetGroup& group : controller.getPresetLibrary ().getGroups ())
	{
		menu->addEntry (group.heading, CMenuItem::kTitle);
		actions.push_back ({});
		for (const PresetEntry& entry : group.entries)
		{
			menu->addEntry (entry.name);
			actions.push_back ({false, true, entry});
		}
		if (group.notListed > 0)
		{
			menu->addEntry ("\u2026 and " + std::to_string (group.notListed) + " more, not listed", CMenuItem::kDisabled);
			actions.push_back ({});
		}
	}
	// A scan still running adds a disabled note at the end; onIdle reopens the menu once
	// collectScan reports the result.
	if (controller.getPresetLibrary ().isScanning ())
	{
		menu->addEntry ("reading\u2026", CMenuItem::kDisabled);
		actions.push_back ({});
	}
}

void KvPresetBar::onOptionMenuPrePopup (COptionMenu*)
{
	// Each opening by the user starts a fresh scan of the folders.
	if (!reopeningMenu)
		controller.getPresetLibrary ().startScan ();
	fillMenu ();
}

void KvPresetBar::valueChanged (CControl* control)
{
	if (control == menu && menu)
	{
		// A negative index or one past the actions is ignored; an empty action, for a heading or a
		// note, matches neither branch and does nothing.
		const int32_t index = menu->getLastResult ();
		if (index < 0 || static_cast<size_t> (index) >= actions.size ())
			return;
		const MenuAction action = actions[static_cast<size_t> (index)];
		if (action.saveAs)
			beginSaveAs ();
		else if (action.load)
			controller.loadPreset (action.entry);
	}
	else if (control == previous || control == next)
		controller.stepPreset (control == next ? 1 : -1);
}

void KvPresetBar::beginSaveAs ()
{
	if (!nameField || !menu)
		return;
	const std::string& current = controller.getPresetStatus ().shown.entry.name;
	// With no preset shown, the field proposes "My preset".
	proposedName = current.empty () ? "My preset" : current;
	menu->setVisible (false);
	nameField->setVisible (true);
	nameField->beginTextEditing ();
	invalid ();
}

bool KvPresetBar::commitName (const std::string& typed)
{
	// A refused name stays in the field for correcting while the notice says why; otherwise
	// the field closes once this returns and the menu takes its place back at once.
	if (controller.savePreset (typed, false) == PlugController::SaveResult::refused)
		return false;
	// Both pointers are used unchecked here because beginSaveAs opens the field only when the
	// field and the menu both exist.
	nameField->setVisible (false);
	menu->setVisible (true);
	invalid ();
	return true;
}

} // namespace kv
