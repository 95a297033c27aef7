/*
 * Turns the state masks, button numbers and keysyms of X events into the toolkit's button states
 * and key codes; ClickCounter keeps the last press so it can tell double-clicks.
 */
#include "vstgui/lib/platform/linux/x11events.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <cmath>

namespace VSTGUI {
namespace X11 {
namespace {

// The usual desktop defaults for a double-click.
constexpr uint32_t kDoubleClickMs = 400;
constexpr CCoord kDoubleClickDistance = 4.;

} // namespace

CButtonState buttonStateFromX (unsigned int state)
{
	int32_t flags = 0;
	if (state & Button1Mask)
		flags |= kLButton;
	if (state & Button2Mask)
		flags |= kMButton;
	if (state & Button3Mask)
		flags |= kRButton;
	if (state & ShiftMask)
		flags |= kShift;
	if (state & ControlMask)
		flags |= kControl;
	// Mod1 is taken as Alt; any other modifier mask is dropped.
	if (state & Mod1Mask)
		flags |= kAlt;
	return CButtonState (flags);
}

int32_t buttonFromX (unsigned int button)
{
	switch (button)
	{
		case Button1: return kLButton;
		case Button2: return kMButton;
		case Button3: return kRButton;
		// Buttons 4 and 5 give 0 here, because the wheel goes through wheelFromX.
		default: return 0;
	}
}

float wheelFromX (unsigned int button)
{
	if (button == Button4)
		return 1.f;
	if (button == Button5)
		return -1.f;
	return 0.f;
}

bool keyCodeFromX (unsigned long keysym, unsigned int state, VstKeyCode& keyCode)
{
	// Reset first so nothing of an earlier key remains; the modifiers are filled in even when the
	// function returns false.
	keyCode = VstKeyCode ();
	if (state & ShiftMask)
		keyCode.modifier |= MODIFIER_SHIFT;
	if (state & ControlMask)
		keyCode.modifier |= MODIFIER_CONTROL;
	if (state & Mod1Mask)
		keyCode.modifier |= MODIFIER_ALTERNATE;
	struct Named
	{
		unsigned long keysym;
		uint8_t virt;
	};
	static constexpr Named named[] = {
	    {XK_BackSpace, VKEY_BACK}, {XK_Tab, VKEY_TAB},       {XK_Return, VKEY_RETURN}, {XK_KP_Enter, VKEY_ENTER},
	    // Shift+Tab comes as its own keysym.
	    {XK_ISO_Left_Tab, VKEY_TAB},
	    {XK_Escape, VKEY_ESCAPE},  {XK_Delete, VKEY_DELETE}, {XK_KP_Delete, VKEY_DELETE}, {XK_Home, VKEY_HOME},
	    {XK_End, VKEY_END},        {XK_KP_Home, VKEY_HOME},  {XK_KP_End, VKEY_END},
	    {XK_Left, VKEY_LEFT},      {XK_Up, VKEY_UP},         {XK_Right, VKEY_RIGHT},
	    {XK_Down, VKEY_DOWN},      {XK_KP_Left, VKEY_LEFT},  {XK_KP_Up, VKEY_UP},      {XK_KP_Right, VKEY_RIGHT},
	    {XK_KP_Down, VKEY_DOWN},   {XK_Page_Up, VKEY_PAGEUP}, {XK_Page_Down, VKEY_PAGEDOWN},
	};
	for (const Named& key : named)
	{
		if (key.keysym == keysym)
		{
			keyCode.virt = key.virt;
			// A named key returns true with character 0.
			return true;
		}
	}
	if (keysym == XK_space)
	{
		keyCode.virt = VKEY_SPACE;
		keyCode.character = ' ';
		return true;
	}
	// Latin-1 keysyms are their code points; others carry theirs above 0x01000000.
	if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
		keyCode.character = static_cast<int32_t> (keysym);
	else if (keysym >= 0x01000100 && keysym <= 0x0110FFFF)
		keyCode.character = static_cast<int32_t> (keysym - 0x01000000);
	else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
		keyCode.character = static_cast<int32_t> ('0' + (keysym - XK_KP_0));
	else if (keysym == XK_KP_Decimal || keysym == XK_KP_Separator)
		keyCode.character = keysym == XK_KP_Decimal ? '.' : ',';
	else if (keysym == XK_KP_Subtract || keysym == XK_KP_Add)
		keyCode.character = keysym == XK_KP_Subtract ? '-' : '+';
	// True only when a character was found: a keypad 5 gives '5', the keysym 0x01000400 gives
	// 0x400, and a function key gives false.
	return keyCode.character != 0;
}

bool ClickCounter::isDoubleClick (unsigned int button, unsigned long timeMs, const CPoint& where)
{
	// Server time is 32 bits and wraps after 49 days; unsigned 32-bit subtraction keeps the
	// interval right across the wrap.
	const auto interval = static_cast<uint32_t> (timeMs - lastTime);
	// For example, lastTime 0xFFFFFF00 and timeMs 0x64 give 356 ms. Each axis is checked on its
	// own, so the test area is a square reaching 4 units each way, bounds included; a first press
	// of any button above 0 never matches, because lastButton starts at 0.
	const bool doubleClick = lastButton == button && interval <= kDoubleClickMs &&
	                         std::abs (where.x - lastWhere.x) <= kDoubleClickDistance &&
	                         std::abs (where.y - lastWhere.y) <= kDoubleClickDistance;
	// A third click starts afresh instead of making a second double-click.
	lastButton = doubleClick ? 0 : button;
	// Recorded on every press, double-click or not, so the next interval runs from this one.
	lastTime = timeMs;
	lastWhere = where;
	return doubleClick;
}

} // namespace X11
} // namespace VSTGUI
