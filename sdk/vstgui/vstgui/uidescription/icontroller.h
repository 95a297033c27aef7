// A controller serves one part of a description: it names tags, listens to controls and may
// create, check or replace the views built for it.
#pragma once

#include "vstgui/lib/controls/icontrollistener.h"

namespace VSTGUI {

class IController : public IControlListener
{
public:
	virtual int32_t getTagForName (UTF8StringPtr /*name*/, int32_t registeredTag) const
	{
		return registeredTag;
	}
	virtual IControlListener* getControlListener (UTF8StringPtr /*controlTagName*/) { return this; }
	/** Creates the view of a "custom-view-name", or returns null to let the class be used. */
	virtual CView* createView (const UIAttributes& /*attributes*/, const IUIDescription* /*description*/)
	{
		return nullptr;
	}
	/** Called for every view built under this controller; returns the view to keep. */
	virtual CView* verifyView (CView* view, const UIAttributes& /*attributes*/,
	                           const IUIDescription* /*description*/)
	{
		return view;
	}
	/** Returns a controller for a container's "sub-controller"; whoever asked owns it. */
	virtual IController* createSubController (UTF8StringPtr /*name*/,
	                                         const IUIDescription* /*description*/)
	{
		return nullptr;
	}
};

} // namespace VSTGUI
