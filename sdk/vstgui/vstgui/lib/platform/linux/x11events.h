// Mouse buttons, modifier keys and clicks of X11 events in the toolkit's terms.
#pragma once

#include "vstgui/lib/cbuttonstate.h"
#include "vstgui/lib/cpoint.h"
#include "vstgui/lib/vstkeycode.h"

namespace VSTGUI {
namespace X11 {

/** The buttons held and the modifier keys of an X event's state field. */
CButtonState buttonStateFromX (unsigned int state);
/** The toolkit's flag for an X button number (1 to 3); 0 for any other. */
int32_t buttonFromX (unsigned int button);
/** Wheel notches of an X button number: +1 for button 4 (up), -1 for button 5, else 0. */
float wheelFromX (unsigned int button);

/** The key of an X key event: its keysym (as XLookupString gives it) and state. False for
    keys the toolkit has no use for (modifier keys alone, function keys). */
bool keyCodeFromX (unsigned long keysym, unsigned int state, VstKeyCode& keyCode);

/** Tells a double-click from two clicks: the same button again, soon and close by. */
class ClickCounter
{
public:
	/** Records a press at the given server time and point; true when it completes a double-click. */
	bool isDoubleClick (unsigned int button, unsigned long timeMs, const CPoint& where);

private:
	unsigned int lastButton {0};
	unsigned long lastTime {0};
	CPoint lastWhere;
};

} // namespace X11
} // namespace VSTGUI
