#include "vstgui/plugin-bindings/editormenu.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"

#include <new>

namespace VSTGUI {

bool EditorMenu::popup (CFrame& frame, const CPoint& where, std::vector<ParameterMenuItem> entries,
                        const MenuMaker& makeMenu)
{
	if (menu && menu->getFrame () != &frame)
		menu = nullptr;
	if (!menu)
	{
		menu = makeMenu ? makeMenu () : nullptr;
		if (!menu)
			menu = new (std::nothrow) COptionMenu (CRect ());
		if (!menu)
			return false;
		// Never drawn nor clicked: it only places and owns the list.
		menu->setVisible (false);
		menu->setMouseEnabled (false);
		menu->setListener (this);
		frame.addView (menu);
	}
	menu->closePopup ();
	// The list opens below an empty menu at the point.
	menu->setViewSize (CRect (where, CPoint ()), false);
	items = std::move (entries);
	menu->removeAllEntry ();
	for (const ParameterMenuItem& item : items)
		menu->addEntry (item.title, item.flags | (item.action ? CMenuItem::kNoFlags : CMenuItem::kDisabled));
	return menu->popup ();
}

void EditorMenu::frameClosed ()
{
	menu = nullptr;
	items.clear ();
}

void EditorMenu::valueChanged (CControl* control)
{
	if (control != menu)
		return;
	const int32_t index = menu->getLastResult ();
	if (index < 0 || index >= static_cast<int32_t> (items.size ()))
		return;
	// The action may open another menu, which replaces the items.
	const std::function<void ()> action = items[static_cast<size_t> (index)].action;
	if (action)
		action ();
}

} // namespace VSTGUI
