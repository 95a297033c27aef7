/*
 * Carries out the info command. It loads the bundle's module and prints the factory and its
 * classes, with extended records where the factory supports them. It then creates an instance to
 * print its audio buses and, when a controller exists, the parameter table at default values.
 * Every problem surfaces as a CommandError.
 */
#include "infocommand.h"

#include "commanderror.h"
#include "parametertable.h"
#include "pluginsession.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "textconvert.h"

#include "pluginterfaces/base/funknown.h"

#include <ostream>

namespace kvhost {

using namespace Steinberg;

namespace {

void printClasses (IPluginFactory* factory, std::ostream& out)
{
	PFactoryInfo info {};
	factory->getFactoryInfo (&info);
	out << "Factory\n  vendor: " << info.vendor << "\n  url:    " << info.url
	    << "\n  email:  " << info.email << "\n  flags:  " << info.flags << "\n";

	// Queries the factory for IPluginFactory2; when that interface is absent, the pointer is null
	// and each class is printed from the basic PClassInfo.
	FUnknownPtr<IPluginFactory2> factory2 (factory);
	out << "Classes (" << factory->countClasses () << ")\n";
	for (int32 i = 0; i < factory->countClasses (); ++i)
	{
		PClassInfo2 record {};
		// A class whose extended record fails also falls back to the basic form.
		if (factory2 && factory2->getClassInfo2 (i, &record) == kResultOk)
			out << "  [" << i << "] " << record.name << "  {" << classIdText (record.cid) << "}\n"
			    << "      category: " << record.category << ", sub-categories: \"" << record.subCategories
			    << "\", flags: " << record.classFlags << ", version: " << record.version << ", "
			    << record.sdkVersion << "\n";
		else
		{
			PClassInfo basic {};
			factory->getClassInfo (i, &basic);
			out << "  [" << i << "] " << basic.name << " (" << basic.category << ")\n";
		}
	}
}

void printBuses (Vst::IComponent* component, std::ostream& out)
{
	out << "Buses\n";
	// Inputs are listed before outputs; only audio buses are shown.
	for (auto dir : {Vst::kInput, Vst::kOutput})
	{
		for (int32 i = 0; i < component->getBusCount (Vst::kAudio, dir); ++i)
		{
			Vst::BusInfo bus {};
			component->getBusInfo (Vst::kAudio, dir, i, bus);
			out << "  audio " << (dir == Vst::kInput ? "input " : "output") << " " << i << ": "
			    << toUtf8 (bus.name) << ", " << bus.channelCount << " channels"
			    << (bus.busType == Vst::kMain ? ", main" : ", aux") << "\n";
		}
	}
}

} // namespace

void runInfo (const Arguments& arguments, std::ostream& out)
{
	// At most one positional and no settings are allowed, because info reads no parameter values.
	if (arguments.positionals ().size () > 1 || !arguments.settings ().empty ())
		throw usageError ("info takes one bundle");
	const std::string bundlePath = bundleArgument (arguments);
	const auto module = loadModuleWithFactory (bundlePath);
	auto factory = module->factory ();
	out << "Module " << module->modulePath () << "\n";
	printClasses (factory, out);

	std::string error;
	// On failure, create leaves its reason in error, and the bundle path is put in front of it.
	auto instance = PluginInstance::create (factory, error);
	if (!instance)
		throw failure (bundlePath + ": " + error);
	printBuses (instance->component (), out);
	// Without a controller, only the classes and buses are printed.
	if (instance->controller ())
		printParameterTable (instance->controller (), ShownValue::defaultValue, out);
}

} // namespace kvhost
