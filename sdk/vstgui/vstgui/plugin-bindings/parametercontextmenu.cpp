/*
 * Fills the host's context menu for one parameter. Items get consecutive tags, and a single
 * MenuTarget maps each chosen tag back to the editor's action.
 */
#include "vstgui/plugin-bindings/parametercontextmenu.h"

#include "vstgui/lib/utf8.h"

#include "base/source/fobject.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"

namespace VSTGUI {

using namespace Steinberg;

namespace {

/** Runs the editor's action for the item the user chose. */
class MenuTarget : public FObject, public Vst::IContextMenuTarget
{
public:
	explicit MenuTarget (ParameterMenuActions actions) : actions (std::move (actions)) {}

	tresult PLUGIN_API executeMenuItem (int32 tag) override
	{
		// Tags 1 and 2 are the fixed items. Any other tag is looked up among the view's own items.
		const std::function<void ()>& action = tag == kResetToDefaultTag ? actions.resetToDefault
		                                       : tag == kEnterValueTag   ? actions.enterValue
		                                                                 : moreAction (tag);
		if (!action)
			return kResultFalse;
		action ();
		return kResultOk;
	}

	OBJ_METHODS (MenuTarget, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Vst::IContextMenuTarget)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	const std::function<void ()>& moreAction (int32 tag) const
	{
		// Computed in 64 bits so that tags below kFirstMoreTag become negative and are rejected.
		const int64 index = static_cast<int64> (tag) - kFirstMoreTag;
		return index >= 0 && index < static_cast<int64> (actions.more.size ()) ? actions.more[static_cast<size_t> (index)].action
		                                                                       : noAction;
	}

	const ParameterMenuActions actions;
	// An empty function returned for unknown tags, making executeMenuItem report kResultFalse.
	// Being a member, the returned reference stays valid.
	const std::function<void ()> noAction;
};

Vst::IContextMenuItem menuItem (const char16_t* name, int32 tag, int32 flags = 0)
{
	Vst::IContextMenuItem item {};
	UString (item.name, str16BufferSize (Vst::String128)).assign (reinterpret_cast<const char16*> (name));
	item.tag = tag;
	item.flags = flags;
	return item;
}

} // namespace

bool popupParameterContextMenu (Vst::IComponentHandler* handler, IPlugView* view, Vst::ParamID id, UCoord x,
                                UCoord y, const ParameterMenuActions& actions)
{
	FUnknownPtr<Vst::IComponentHandler3> menuHost (handler);
	if (!menuHost)
		return false;
	Vst::ParamID asked = id;
	// owned adopts the reference that createContextMenu hands over without adding another.
	IPtr<Vst::IContextMenu> menu = owned (menuHost->createContextMenu (view, &asked));
	if (!menu)
		return false;
	IPtr<MenuTarget> target = owned (new MenuTarget (actions));
	// A separator appears only when the host put items of its own first.
	if (menu->getItemCount () > 0)
		menu->addItem (menuItem (u"", 0, Vst::IContextMenuItem::kIsSeparator), nullptr);
	menu->addItem (menuItem (encodeUTF16 (kResetToDefaultTitle).c_str (), kResetToDefaultTag), target);
	if (actions.enterValue)
		menu->addItem (menuItem (encodeUTF16 (kEnterValueTitle).c_str (), kEnterValueTag), target);
	for (size_t i = 0; i < actions.more.size (); ++i)
	{
		const std::u16string title = encodeUTF16 (actions.more[i].title);
		// more[0] gets tag 3 and more[2] gets tag 5, which moreAction maps back to index 5 − 3 =
		// 2.
		menu->addItem (menuItem (title.c_str (), kFirstMoreTag + static_cast<int32> (i)), target);
	}
	menu->popup (x, y);
	return true;
}

} // namespace VSTGUI
