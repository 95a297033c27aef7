// One plug-in as a host sets it up: the audio component and its edit controller created from
// the factory, initialised with a host context, connected to each other, and the component's
// state handed to the controller.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <memory>
#include <string>

namespace kvhost {

using namespace Steinberg;

class PluginInstance
{
public:
	/** Creates the first audio-module class of the factory (or the class with the given
	    index) and its controller, connected to each other unless connect is false (as a host
	    that runs them apart). Returns null with error filled when anything fails. */
	static std::unique_ptr<PluginInstance> create (IPluginFactory* factory, std::string& error,
	                                               int32 classIndex = -1, bool connect = true);
	~PluginInstance ();

	PluginInstance (const PluginInstance&) = delete;
	PluginInstance& operator= (const PluginInstance&) = delete;

	Vst::IComponent* component () const { return componentPtr; }
	Vst::IAudioProcessor* processor () const { return processorPtr; }
	/** Null for a plug-in without a separate or single-component controller. */
	Vst::IEditController* controller () const { return controllerPtr; }
	/** The class identifier of the audio module class (presets are filed under it). */
	const FUID& classId () const { return componentClass; }
	/** The name in the audio module's class record. */
	const std::string& className () const { return componentName; }

	/** setupProcessing and setActive(true) with a stereo main bus pair. */
	tresult activate (double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize);
	/** setActive(false). */
	void deactivate ();

	/** Hands parameter changes to the active processor in a block without audio (no buses,
	    no samples), the way a host flushes parameters while nothing plays. */
	tresult flushParameters (Vst::IParameterChanges* changes);

	/** Delivers a message with one integer attribute to the component's connection point, as
	    its controller would send it over their connection; kResultFalse where the two are not
	    connected. */
	tresult notifyComponent (const char* messageId, const char* attribute, int64 value);

	/** Hands the component's current state to the controller, as a host does after loading. */
	tresult syncControllerToComponent ();

private:
	PluginInstance () = default;

	// The SDK's host application is not reference counted: the instance owns it, and declared
	// first it outlives the plug-in objects that were given it.
	std::unique_ptr<Vst::HostApplication> hostApplication;
	IPtr<Vst::IComponent> componentPtr;
	IPtr<Vst::IAudioProcessor> processorPtr;
	IPtr<Vst::IEditController> controllerPtr;
	IPtr<Vst::IConnectionPoint> componentConnection;
	IPtr<Vst::IConnectionPoint> controllerConnection;
	FUID componentClass;
	std::string componentName;
	int32 activeSampleSize = Vst::kSample32;
	bool controllerIsComponent = false;
	bool active = false;
};

} // namespace kvhost
