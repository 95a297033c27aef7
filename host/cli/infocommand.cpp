#include "infocommand.h"

#include "plugininstance.h"
#include "pluginmodule.h"
#include "textconvert.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdio>
#include <iomanip>

namespace kvhost {

using namespace Steinberg;

namespace {

std::string classIdText (const TUID cid)
{
	char8 text[33] {};
	FUID::fromTUID (cid).toString (text);
	return text;
}

void printClasses (IPluginFactory* factory, std::ostream& out)
{
	PFactoryInfo info {};
	factory->getFactoryInfo (&info);
	out << "Factory\n  vendor: " << info.vendor << "\n  url:    " << info.url
	    << "\n  email:  " << info.email << "\n  flags:  " << info.flags << "\n";

	FUnknownPtr<IPluginFactory2> factory2 (factory);
	out << "Classes (" << factory->countClasses () << ")\n";
	for (int32 i = 0; i < factory->countClasses (); ++i)
	{
		PClassInfo2 record {};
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

void printParameters (Vst::IEditController* controller, std::ostream& out)
{
	out << "Parameters (" << controller->getParameterCount () << ")\n"
	    << "    id  title                 units  default  text\n";
	for (int32 i = 0; i < controller->getParameterCount (); ++i)
	{
		Vst::ParameterInfo info {};
		if (controller->getParameterInfo (i, info) != kResultOk)
			continue;
		Vst::String128 text {};
		controller->getParamStringByValue (info.id, info.defaultNormalizedValue, text);
		char defaultText[32];
		std::snprintf (defaultText, sizeof defaultText, "%.6f", info.defaultNormalizedValue);
		out << "  " << std::setw (4) << info.id << "  " << std::left << std::setw (20)
		    << toUtf8 (info.title) << "  " << std::setw (5) << toUtf8 (info.units) << "  "
		    << std::setw (8) << defaultText << " " << toUtf8 (text) << std::right << "\n";
	}
}

} // namespace

int runInfo (const std::string& bundlePath, std::ostream& out, std::ostream& err)
{
	std::string error;
	auto module = PluginModule::load (bundlePath, error);
	if (!module)
	{
		err << "error: " << error << "\n";
		return 1;
	}
	auto factory = module->factory ();
	if (!factory)
	{
		err << "error: " << module->modulePath () << " returned no factory\n";
		return 1;
	}
	out << "Module " << module->modulePath () << "\n";
	printClasses (factory, out);

	auto instance = PluginInstance::create (factory, error);
	if (!instance)
	{
		err << "error: " << error << "\n";
		return 1;
	}
	printBuses (instance->component (), out);
	if (instance->controller ())
		printParameters (instance->controller (), out);
	return 0;
}

} // namespace kvhost
