// The host's side of an editor view: the IPlugFrame that views ask for a new size, and on
// Linux the run loop that the frame lends them.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <functional>

namespace kvhost {

using namespace Steinberg;

class HostPlugFrame : public FObject, public IPlugFrame
{
public:
	/** Resizes the host's window for the view and calls the view's onSize. */
	using ResizeWindow = std::function<tresult (IPlugView* view, ViewRect* newSize)>;

	/** runLoop is what queries for Linux::IRunLoop get; null offers none. */
	HostPlugFrame (ResizeWindow resizeWindow, FUnknown* runLoop);

	tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override;
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;

	OBJ_METHODS (HostPlugFrame, FObject)
	REFCOUNT_METHODS (FObject)

private:
	ResizeWindow resizeWindow;
	IPtr<FUnknown> runLoop;
};

} // namespace kvhost
