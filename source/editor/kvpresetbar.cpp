#include "editor/kvpresetbar.h"

#include "controller/plugcontroller.h"
#include "presets/presetnames.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextbutton.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"

#include <chrono>
#include <new>

namespace kv {

using namespace VSTGUI;

namespace {

constexpr CCoord kRowHeight = 22.;
constexpr CCoord kArrowWidth = 24.;
constexpr CCoord kGap = 4.;
constexpr CCoord kConfirmWidth = 58.;

CTextButton* makeButton (const std::string& title, const KvPresetBar::Style& style, IControlListener* listener,
                         const CFontDesc& font)
{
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

} // namespace

KvPresetBar::KvPresetBar (const CRect& size, PlugController& controller, const Style& style)
: CViewContainer (size), controller (controller), style (style),
  listener (Steinberg::owned (new ChangeListener ([this] { update (); })))
{
	previous = makeButton ("\u25C0", style, this, style.smallFont);
	next = makeButton ("\u25B6", style, this, style.smallFont);
	replace = makeButton ("Replace", style, this, style.smallFont);
	keep = makeButton ("Keep", style, this, style.smallFont);
	menu = new (std::nothrow) COptionMenu (CRect (), this);
	if (menu)
	{
		menu->setFont (style.font);
		menu->setFontColor (style.text);
		menu->setBackColor (style.well);
		menu->setFrameColor (style.frame);
		menu->setSelectionColor (style.selection);
		menu->setDimColor (style.dim);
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
		nameField->setValueToStringFunction ([this] (float, std::string& text, CParamDisplay*) {
			text = proposedName;
			return true;
		});
		nameField->setCommitFunction ([this] (const std::string& typed) { return commitName (typed); });
		nameField->setVisible (false);
	}
	message = new (std::nothrow) CTextLabel (CRect ());
	if (message)
	{
		message->setFont (style.smallFont);
		message->setFontColor (style.warn);
		message->setTransparency (true);
		message->setHoriAlign (kLeftText);
		message->setMouseEnabled (false);
	}
	for (CView* view : std::initializer_list<CView*> {previous, next, menu, nameField, message, replace, keep})
		if (view)
			addView (view);
	showConfirm (false);
	layout ();
	controller.addDependent (listener);
}

KvPresetBar::~KvPresetBar () noexcept = default;

void KvPresetBar::beforeDelete ()
{
	controller.removeDependent (listener);
	if (menu)
		menu->unregisterOptionMenuListener (this);
	previous = next = replace = keep = nullptr;
	menu = nullptr;
	nameField = nullptr;
	message = nullptr;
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
	const CCoord height = getViewSize ().getHeight ();
	const CRect name (2. * kArrowWidth + 2. * kGap, 0., width, kRowHeight);
	const CRect line (0., kRowHeight + 2., width, height);
	if (previous)
		previous->setViewSize (CRect (0., 0., kArrowWidth, kRowHeight));
	if (next)
		next->setViewSize (CRect (kArrowWidth + kGap, 0., 2. * kArrowWidth + kGap, kRowHeight));
	if (menu)
		menu->setViewSize (name);
	if (nameField)
		nameField->setViewSize (name);
	if (message)
		message->setViewSize (line);
	if (keep)
		keep->setViewSize (CRect (width - kConfirmWidth, line.top, width, line.bottom));
	if (replace)
		replace->setViewSize (CRect (width - 2. * kConfirmWidth - kGap, line.top, width - kConfirmWidth - kGap, line.bottom));
}

bool KvPresetBar::attached (CView* parent)
{
	const bool result = CViewContainer::attached (parent);
	// The folders are read (off this thread) when the editor opens and when the menu opens.
	controller.getPresetLibrary ().startScan ();
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	update ();
	return result;
}

std::string KvPresetBar::shownName () const
{
	const PlugController::PresetStatus& status = controller.getPresetStatus ();
	const std::string name = status.current.name.empty () ? "No preset" : status.current.name;
	return status.modified ? name + kModifiedMark : name;
}

void KvPresetBar::update ()
{
	if (menu)
		menu->setText (shownName ());
	const PlugController::PresetStatus& status = controller.getPresetStatus ();
	const bool showing = !status.message.empty () && std::chrono::steady_clock::now () < status.messageEnds;
	if (message && pendingName.empty ())
	{
		const std::string text = showing ? status.message : std::string ();
		const CColor& colour = status.messageIsProblem ? style.warn : style.dim;
		if (message->getText () != UTF8String (text) || message->getFontColor () != colour)
		{
			message->setText (text);
			message->setFontColor (colour);
			message->invalid ();
		}
	}
}

void KvPresetBar::onIdle ()
{
	// The message goes when its time is up; a name field closed with Escape or a click
	// elsewhere gives the place back to the menu.
	update ();
	if (controller.getPresetLibrary ().collectScan () && menu && menu->isPopupOpen ())
	{
		// The open menu shows the folders' presets now that they are read.
		menu->closePopup ();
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
	menu->removeAllEntry ();
	actions.clear ();
	menu->addEntry ("Save as\u2026");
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
	if (controller.getPresetLibrary ().isScanning ())
	{
		menu->addEntry ("reading\u2026", CMenuItem::kDisabled);
		actions.push_back ({});
	}
}

void KvPresetBar::onOptionMenuPrePopup (COptionMenu*)
{
	if (!reopeningMenu)
		controller.getPresetLibrary ().startScan ();
	fillMenu ();
}

void KvPresetBar::valueChanged (CControl* control)
{
	if (control == menu && menu)
	{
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
	else if (control == replace && !pendingName.empty ())
	{
		const std::string name = pendingName;
		showConfirm (false);
		controller.savePreset (name, true);
	}
	else if (control == keep)
	{
		showConfirm (false);
		update ();
	}
}

void KvPresetBar::beginSaveAs ()
{
	if (!nameField || !menu)
		return;
	showConfirm (false);
	const std::string& current = controller.getPresetStatus ().current.name;
	proposedName = current.empty () ? "My preset" : current;
	menu->setVisible (false);
	nameField->setVisible (true);
	nameField->beginTextEditing ();
	invalid ();
}

bool KvPresetBar::commitName (const std::string& typed)
{
	// The field closes once this returns; the menu takes its place back at once.
	nameField->setVisible (false);
	menu->setVisible (true);
	invalid ();
	if (controller.savePreset (typed, false) == PlugController::SaveResult::exists)
	{
		pendingName = typed;
		showConfirm (true);
	}
	return true;
}

void KvPresetBar::showConfirm (bool shown)
{
	if (!shown)
		pendingName.clear ();
	if (replace)
		replace->setVisible (shown);
	if (keep)
		keep->setVisible (shown);
	if (message)
	{
		message->setText (shown ? "\"" + safePresetName (pendingName) + "\" exists: replace it?" : "");
		message->setFontColor (style.text);
		message->invalid ();
	}
	invalid ();
}

} // namespace kv
