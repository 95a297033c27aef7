// The edit controller: the parameters the host and the editor see.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

namespace kv {

using namespace Steinberg;

class PlugController : public Vst::EditController
{
public:
	static FUnknown* createInstance (void* context);
};

} // namespace kv
