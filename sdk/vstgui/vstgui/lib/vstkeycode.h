// One key press or release: its character, or for keys without one a virtual key, and the
// modifier keys held. The virtual keys have the VST3 SDK's numbering, so keys that a host
// forwards through IPlugView::onKeyDown keep theirs; the host's modifiers are translated
// (VST3Editor::onKeyDown).
#pragma once

#include <cstdint>

namespace VSTGUI {

enum VstVirtualKey : uint8_t
{
	VKEY_BACK = 1,
	VKEY_TAB,
	VKEY_CLEAR,
	VKEY_RETURN,
	VKEY_PAUSE,
	VKEY_ESCAPE,
	VKEY_SPACE,
	VKEY_NEXT,
	VKEY_END,
	VKEY_HOME,
	VKEY_LEFT,
	VKEY_UP,
	VKEY_RIGHT,
	VKEY_DOWN,
	VKEY_PAGEUP,
	VKEY_PAGEDOWN,
	VKEY_SELECT,
	VKEY_PRINT,
	VKEY_ENTER,
	VKEY_SNAPSHOT,
	VKEY_INSERT,
	VKEY_DELETE,
};

enum VstModifierKey : uint8_t
{
	MODIFIER_SHIFT = 1 << 0,
	MODIFIER_ALTERNATE = 1 << 1,
	MODIFIER_COMMAND = 1 << 2,  // the Ctrl key of a Mac
	MODIFIER_CONTROL = 1 << 3,  // Ctrl on Windows and Linux, Command on a Mac
};

struct VstKeyCode
{
	int32_t character {0};  // a Unicode code point, 0 for a virtual key
	uint8_t virt {0};       // VstVirtualKey, 0 for a character
	uint8_t modifier {0};   // VstModifierKey flags
};

} // namespace VSTGUI
