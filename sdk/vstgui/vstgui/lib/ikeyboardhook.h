// A frame's keyboard hook: hears the keys that no focus view took, before the views under the
// mouse, so that editor-wide shortcuts work wherever the pointer is.
#pragma once

#include "vstgui/lib/vstkeycode.h"

#include <cstdint>

namespace VSTGUI {

class CFrame;

class IKeyboardHook
{
public:
	virtual ~IKeyboardHook () = default;
	/** 1 when the hook used the key, -1 to let the views have it. */
	virtual int32_t onKeyDown (const VstKeyCode& code, CFrame* frame) = 0;
	virtual int32_t onKeyUp (const VstKeyCode& code, CFrame* frame) = 0;
};

} // namespace VSTGUI
