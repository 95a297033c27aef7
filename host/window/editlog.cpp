/*
 * Each callback prints one line for what the controller reports and answers kResultOk; only
 * performEdit also queues the value for the processor.
 */
#include "editlog.h"

#include "lineoutput.h"

namespace kvhost {

tresult PLUGIN_API EditLog::beginEdit (Vst::ParamID id)
{
	printLine ("beginEdit %u", static_cast<unsigned> (id));
	return kResultOk;
}

tresult PLUGIN_API EditLog::performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
	// %.17g prints enough digits to read back the very same double.
	printLine ("performEdit %u %.17g", static_cast<unsigned> (id), valueNormalized);
	if (forwarded)
		forwarded->add (id, valueNormalized);
	return kResultOk;
}

tresult PLUGIN_API EditLog::endEdit (Vst::ParamID id)
{
	printLine ("endEdit %u", static_cast<unsigned> (id));
	return kResultOk;
}

tresult PLUGIN_API EditLog::restartComponent (int32 flags)
{
	printLine ("restartComponent %d", static_cast<int> (flags));
	return kResultOk;
}

} // namespace kvhost
