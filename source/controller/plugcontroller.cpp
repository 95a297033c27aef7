#include "controller/plugcontroller.h"

#include <new>

namespace kv {

FUnknown* PlugController::createInstance (void* /*context*/)
{
	auto* controller = new (std::nothrow) PlugController;
	return controller ? static_cast<Vst::IEditController*> (controller) : nullptr;
}

} // namespace kv
