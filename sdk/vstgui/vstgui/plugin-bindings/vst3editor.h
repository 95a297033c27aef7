// The editor of a VST3 edit controller, built from a description file.
#pragma once

#include "vstgui/uidescription/icontroller.h"

#include "pluginterfaces/vst/vsttypes.h"

namespace VSTGUI {

/** Optional second base of an edit controller: the editor asks it about the parts of the
    description that it cannot serve alone. */
class VST3EditorDelegate
{
public:
	virtual ~VST3EditorDelegate () = default;

	virtual CView* createCustomView (UTF8StringPtr /*name*/, const UIAttributes& /*attributes*/,
	                                 const IUIDescription* /*description*/, VST3Editor* /*editor*/)
	{
		return nullptr;
	}
	virtual CView* verifyView (CView* view, const UIAttributes& /*attributes*/,
	                           const IUIDescription* /*description*/, VST3Editor* /*editor*/)
	{
		return view;
	}
	virtual bool findParameter (const CPoint& /*pos*/, Steinberg::Vst::ParamID& /*paramID*/,
	                            VST3Editor* /*editor*/)
	{
		return false;
	}
	virtual bool isPrivateParameter (const Steinberg::Vst::ParamID /*paramID*/) { return false; }
	virtual void didOpen (VST3Editor* /*editor*/) {}
	virtual void willClose (VST3Editor* /*editor*/) {}
	virtual COptionMenu* createContextMenu (const CPoint& /*pos*/, VST3Editor* /*editor*/)
	{
		return nullptr;
	}
	/** Returns a controller for the named part of the description; the editor owns it. */
	virtual IController* createSubController (UTF8StringPtr /*name*/, const IUIDescription* /*description*/,
	                                          VST3Editor* /*editor*/)
	{
		return nullptr;
	}
};

} // namespace VSTGUI
