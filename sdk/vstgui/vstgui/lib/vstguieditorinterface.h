// What a frame may ask of the editor that shows it.
#pragma once

#include "vstgui/lib/vstguifwd.h"

namespace VSTGUI {

enum CKnobMode : int32_t
{
	kCircularMode = 0,
	kRelativCircularMode,
	kLinearMode,
};

class VSTGUIEditorInterface
{
public:
	virtual ~VSTGUIEditorInterface () = default;

	/** How knobs follow the mouse, one of CKnobMode. */
	virtual int32_t getKnobMode () const { return kCircularMode; }
};

} // namespace VSTGUI
