// What views and controllers may ask of the description they are built from.
#pragma once

#include "vstgui/lib/vstguifwd.h"

#include <memory>

namespace VSTGUI {

class IUIDescription
{
public:
	virtual ~IUIDescription () noexcept = default;

	/** A named colour of the description, a stock colour ("~ BlackCColor") or "#rrggbb[aa]". */
	virtual bool getColor (UTF8StringPtr name, CColor& color) const = 0;
	/** A named font of the description or a stock font ("~ NormalFont"); null when unknown. */
	virtual const CFontDesc* getFont (UTF8StringPtr name) const = 0;
	/** A named bitmap, loaded on first use; null when unknown or unreadable. */
	virtual std::shared_ptr<CBitmap> getBitmap (UTF8StringPtr name) const = 0;
	/** The tag registered for a control-tag name, or -1. */
	virtual int32_t getTagForName (UTF8StringPtr name) const = 0;
	/** The attributes of a template's root view, or null when there is no such template. */
	virtual const UIAttributes* getViewAttributes (UTF8StringPtr templateName) const = 0;
	/** The controller that views are being built for, or null outside of createView. */
	virtual IController* getController () const = 0;
};

} // namespace VSTGUI
