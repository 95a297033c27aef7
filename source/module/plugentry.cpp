// The module's class factory: factory information and the two class records, built once per
// process and registered again whenever the host asks for a factory after releasing the last.
#include "controller/plugcontroller.h"
#include "params/plugids.h"
#include "params/plugversion.h"
#include "processor/plugprocessor.h"

#include "public.sdk/source/main/pluginfactory.h"

using namespace Steinberg;

namespace {

constexpr int32 kManyInstances = 0x7FFFFFFF;
constexpr uint32 kDistributable = 1;

// Function-local statics: their construction is safe against concurrent first use.
const PFactoryInfo& factoryInfo ()
{
	static const PFactoryInfo info (kv::kVendor, kv::kVendorUrl, kv::kVendorEmail,
	                                PFactoryInfo::kUnicode);
	return info;
}

const PClassInfo2& processorClass ()
{
	static const PClassInfo2 info (kv::kProcessorUID, kManyInstances, kVstAudioEffectClass,
	                               kv::kProductName, kDistributable, kv::kProcessorSubCategories,
	                               "", KV_CLASS_VERSION_TEXT, kv::kSdkVersionString);
	return info;
}

const PClassInfo2& controllerClass ()
{
	static const PClassInfo2 info (kv::kControllerUID, kManyInstances, kVstComponentControllerClass,
	                               kv::kControllerName, 0, "", "", KV_CLASS_VERSION_TEXT,
	                               kv::kSdkVersionString);
	return info;
}

} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory ()
{
	if (gPluginFactory)
	{
		gPluginFactory->addRef ();
		return gPluginFactory;
	}
	auto* factory = new CPluginFactory (factoryInfo ());
	factory->registerClass (&processorClass (), kv::PlugProcessor::createInstance);
	factory->registerClass (&controllerClass (), kv::PlugController::createInstance);
	gPluginFactory = factory;
	return factory;
}
