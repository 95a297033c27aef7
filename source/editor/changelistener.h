// Hears the SDK's change notifications (kChanged) of the objects it is a dependent of and calls
// its owner back: the editor's views follow the controller and its parameters with it.
#pragma once

#include "base/source/fobject.h"

#include <functional>
#include <utility>

namespace kv {

class ChangeListener : public Steinberg::FObject
{
public:
	explicit ChangeListener (std::function<void ()> onChange) : onChange (std::move (onChange)) {}

	void PLUGIN_API update (Steinberg::FUnknown*, Steinberg::int32 message) override
	{
		if (message == kChanged)
			onChange ();
	}

private:
	std::function<void ()> onChange;
};

} // namespace kv
