// The editor's own menu, for hosts that offer none: items with their actions, listed at a point
// of the frame by a COptionMenu that waits hidden in the frame between uses.
#pragma once

#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cpoint.h"
#include "vstgui/plugin-bindings/parametercontextmenu.h"

#include <functional>
#include <vector>

namespace VSTGUI {

class COptionMenu;

class EditorMenu : public IControlListener
{
public:
	using MenuMaker = std::function<COptionMenu* ()>;

	/** Lists the items at the point (frame coordinates); choosing one runs its action. The
	    first menu in a frame comes from makeMenu (the editor's look; a plain one when it gives
	    none). False when nothing could be shown. */
	bool popup (CFrame& frame, const CPoint& where, std::vector<ParameterMenuItem> items, const MenuMaker& makeMenu);
	/** The hidden menu that lists the items, or null before the first popup. */
	COptionMenu* getMenu () const { return menu; }
	/** The frame is closing and takes the hidden menu with it. */
	void frameClosed ();

	void valueChanged (CControl* control) override;

private:
	COptionMenu* menu {nullptr};
	std::vector<ParameterMenuItem> items;
};

} // namespace VSTGUI
