/*
 * Builds and drives one plug-in instance from a factory. create takes the first class in the audio
 * module category unless given an index, creates and initializes the component, requires it to be
 * an IAudioProcessor, and takes the edit controller from the component itself or creates one from
 * the component's controller class id; a separate controller is optionally connected and then
 * given the component's state. activate sets up and starts processing, flushParameters delivers
 * parameter changes in a process call without audio, and the destructor undoes these steps in
 * reverse. Each failure in create returns null with error set, destroying the partly built
 * instance.
 */
#include "plugininstance.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstring>

namespace kvhost {

namespace {

template <typename Interface>
IPtr<Interface> queryInterface (FUnknown* object)
{
	Interface* result = nullptr;
	// owned adopts the reference queryInterface added, so the IPtr releases it without an extra
	// addRef.
	if (object && object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) == kResultOk)
		return owned (result);
	return nullptr;
}

int32 findAudioModuleClass (IPluginFactory* factory)
{
	PClassInfo info {};
	for (int32 i = 0; i < factory->countClasses (); ++i)
		if (factory->getClassInfo (i, &info) == kResultOk &&
		    std::strcmp (info.category, kVstAudioEffectClass) == 0)
			return i;
	return -1;
}

} // namespace

std::unique_ptr<PluginInstance> PluginInstance::create (IPluginFactory* factory,
                                                        std::string& error, int32 classIndex, bool connect)
{
	if (!factory)
	{
		error = "no factory";
		return nullptr;
	}
	if (classIndex < 0)
		classIndex = findAudioModuleClass (factory);
	PClassInfo info {};
	if (classIndex < 0 || factory->getClassInfo (classIndex, &info) != kResultOk)
	{
		error = "the factory lists no audio module class";
		return nullptr;
	}

	std::unique_ptr<PluginInstance> instance (new PluginInstance);
	instance->componentClass = FUID::fromTUID (info.cid);
	// strnlen bounds the copy, since a name that fills the array need not end in a terminator.
	instance->componentName.assign (info.name, strnlen (info.name, sizeof info.name));
	instance->hostApplication = std::make_unique<Vst::HostApplication> ();
	FUnknown* hostContext = instance->hostApplication.get ();

	Vst::IComponent* component = nullptr;
	if (factory->createInstance (info.cid, Vst::IComponent::iid,
	                             reinterpret_cast<void**> (&component)) != kResultOk || !component)
	{
		error = "the factory cannot create the audio module class";
		return nullptr;
	}
	instance->componentPtr = owned (component);
	if (component->initialize (hostContext) != kResultOk)
	{
		error = "the component refuses to initialize";
		return nullptr;
	}
	instance->processorPtr = queryInterface<Vst::IAudioProcessor> (component);
	if (!instance->processorPtr)
	{
		error = "the component is no audio processor";
		return nullptr;
	}

	instance->controllerPtr = queryInterface<Vst::IEditController> (component);
	// When the component is its own controller, it is neither connected, synced nor terminated a
	// second time.
	instance->controllerIsComponent = bool (instance->controllerPtr);
	TUID controllerId {};
	if (!instance->controllerPtr && component->getControllerClassId (controllerId) == kResultOk)
	{
		Vst::IEditController* controller = nullptr;
		if (factory->createInstance (controllerId, Vst::IEditController::iid,
		                             reinterpret_cast<void**> (&controller)) == kResultOk && controller)
		{
			instance->controllerPtr = owned (controller);
			if (controller->initialize (hostContext) != kResultOk)
			{
				error = "the edit controller refuses to initialize";
				return nullptr;
			}
		}
	}

	if (instance->controllerPtr && !instance->controllerIsComponent)
	{
		// Without connect both connection pointers stay null, so notifyComponent returns
		// kResultFalse and nothing is disconnected later.
		if (connect)
		{
			instance->componentConnection = queryInterface<Vst::IConnectionPoint> (component);
			instance->controllerConnection = queryInterface<Vst::IConnectionPoint> (instance->controllerPtr);
		}
		if (instance->componentConnection && instance->controllerConnection)
		{
			instance->componentConnection->connect (instance->controllerConnection);
			instance->controllerConnection->connect (instance->componentConnection);
		}
		// Sync runs after connecting, whether or not connection points were found.
		instance->syncControllerToComponent ();
	}
	return instance;
}

PluginInstance::~PluginInstance ()
{
	// Teardown order: stop processing, disconnect, then terminate the separate controller before
	// the component.
	deactivate ();
	if (componentConnection && controllerConnection)
	{
		componentConnection->disconnect (controllerConnection);
		controllerConnection->disconnect (componentConnection);
	}
	if (controllerPtr && !controllerIsComponent)
		controllerPtr->terminate ();
	if (componentPtr)
		componentPtr->terminate ();
}

tresult PluginInstance::activate (double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize)
{
	Vst::ProcessSetup setup {Vst::kRealtime, symbolicSampleSize, maxBlockSize, sampleRate};
	tresult result = processorPtr->setupProcessing (setup);
	if (result != kResultOk)
		return result;
	// Only bus 0 of each direction is activated.
	component ()->activateBus (Vst::kAudio, Vst::kInput, 0, true);
	component ()->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
	result = component ()->setActive (true);
	// Processing starts only when setActive succeeded, and the sample size is kept for the process
	// data built in flushParameters.
	active = result == kResultOk;
	activeSampleSize = symbolicSampleSize;
	if (active)
		processorPtr->setProcessing (true);
	return result;
}

void PluginInstance::deactivate ()
{
	if (!active)
		return;
	processorPtr->setProcessing (false);
	component ()->setActive (false);
	active = false;
}

tresult PluginInstance::flushParameters (Vst::IParameterChanges* changes)
{
	if (!active)
		return kResultFalse;
	// A zeroed ProcessData has no samples and no buffers, so the call only carries the parameter
	// changes.
	Vst::ProcessData data {};
	data.processMode = Vst::kRealtime;
	data.symbolicSampleSize = activeSampleSize;
	data.inputParameterChanges = changes;
	return processorPtr->process (data);
}

tresult PluginInstance::notifyComponent (const char* messageId, const char* attribute, int64 value)
{
	if (!componentConnection || !controllerConnection)
		return kResultFalse;
	// owned takes the message's only reference, which the IPtr releases after notify.
	auto message = owned (new Vst::HostMessage);
	message->setMessageID (messageId);
	message->getAttributes ()->setInt (attribute, value);
	return componentConnection->notify (message);
}

tresult PluginInstance::syncControllerToComponent ()
{
	if (!controllerPtr)
		return kResultFalse;
	auto stream = owned (new MemoryStream);
	if (componentPtr->getState (stream) != kResultOk)
		return kResultFalse;
	// The stream is rewound because getState leaves its position after the written data.
	stream->seek (0, IBStream::kIBSeekSet, nullptr);
	return controllerPtr->setComponentState (stream);
}

} // namespace kvhost
