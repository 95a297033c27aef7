// What a host that holds its own lock around state loads and set-up calls sees. Some hosts
// (Ardour 7.3 among them) keep the plug-in's process lock while they call setState,
// setComponentState or the set-up calls, and take the same lock in their component handler: a
// call back into the handler from inside those calls never returns.
#include "moduletestenv.h"

#include "componenthandler.h"
#include "parameterchanges.h"

#include "public.sdk/source/common/memorystream.h"

#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using Bytes = std::vector<char>;

constexpr double kQStoredToFiveDigits = 3e-8;

constexpr ParamID kLevel = 1;
constexpr ParamID kGainMF1 = 7;
constexpr ParamID kSwitchMF2 = 14;
constexpr ParamID kBandSwitches[] = {6, 10, 14, 18, 22, 26};

/** The host's component handler; every call made while the host holds its lock is one that
    would deadlock it. */
class LockingHost : public kvhost::RecordingComponentHandler
{
public:
	bool locked = false;
	int callsWhileLocked = 0;

	tresult PLUGIN_API beginEdit (ParamID id) override { return note (), RecordingComponentHandler::beginEdit (id); }
	tresult PLUGIN_API performEdit (ParamID id, ParamValue value) override
	{
		return note (), RecordingComponentHandler::performEdit (id, value);
	}
	tresult PLUGIN_API endEdit (ParamID id) override { return note (), RecordingComponentHandler::endEdit (id); }
	tresult PLUGIN_API restartComponent (int32 flags) override
	{
		return note (), RecordingComponentHandler::restartComponent (flags);
	}

private:
	void note ()
	{
		if (locked)
			++callsWhileLocked;
	}
};

Bytes stateOf (IComponent* component)
{
	auto stream = owned (new MemoryStream);
	EXPECT_EQ (component->getState (stream), kResultOk);
	return Bytes (stream->getData (), stream->getData () + stream->getSize ());
}

IPtr<MemoryStream> streamOf (Bytes& bytes)
{
	return owned (new MemoryStream (bytes.data (), static_cast<TSize> (bytes.size ())));
}

/** The state of a fresh instance after the given parameter changes reached its processor,
    one flush after the other. */
Bytes stateAfter (std::vector<kvhost::ParameterChanges> flushes)
{
	kvtest::LoadedPlugin plugin;
	EXPECT_EQ (plugin.instance->activate (48000.0, 512, kSample32), kResultOk);
	for (kvhost::ParameterChanges& changes : flushes)
		EXPECT_EQ (plugin.instance->flushParameters (&changes), kResultOk);
	plugin.instance->deactivate ();
	return stateOf (plugin.instance->component ());
}

TEST (HostLocks, StateLoadsAndSetUpNeverCallTheHostBackAndLeaveTheStatesValues)
{
	kvhost::ParameterChanges changes;
	changes.add (kLevel, 0.6);
	changes.add (kGainMF1, 0.9);
	changes.add (kSwitchMF2, 0.0);
	Bytes state = stateAfter ({changes});

	LockingHost host;  // outlives the plug-in, which lets go of it at terminate
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	IEditController* controller = plugin.instance->controller ();
	ASSERT_EQ (controller->setComponentHandler (&host), kResultOk);

	// A preset load while playing, as such a host makes it: everything inside its lock.
	host.locked = true;
	ASSERT_EQ (plugin.instance->activate (44100.0, 256, kSample64), kResultOk);
	ASSERT_EQ (plugin.instance->component ()->setState (streamOf (state)), kResultOk);
	ASSERT_EQ (controller->setComponentState (streamOf (state)), kResultOk);
	controller->setState (streamOf (state));  // the controller keeps no state of its own
	plugin.instance->deactivate ();
	host.locked = false;
	EXPECT_EQ (host.callsWhileLocked, 0);
	EXPECT_TRUE (host.calls.empty ());

	// Read afterwards, as the host does after a load, the values are the state's.
	EXPECT_DOUBLE_EQ (controller->getParamNormalized (kLevel), 0.6);
	EXPECT_DOUBLE_EQ (controller->getParamNormalized (kGainMF1), 0.9);
	for (ParamID id : kBandSwitches)
		EXPECT_EQ (controller->getParamNormalized (id), id == kSwitchMF2 ? 0.0 : 1.0) << id;
}

/** The parameter values a host reads from a controller that took the state. */
std::vector<ParamValue> valuesOf (Bytes state)
{
	kvtest::LoadedPlugin plugin;
	IEditController* controller = plugin.instance->controller ();
	EXPECT_EQ (controller->setComponentState (streamOf (state)), kResultOk);
	std::vector<ParamValue> values;
	for (int32 index = 0; index < controller->getParameterCount (); ++index)
	{
		ParameterInfo info {};
		controller->getParameterInfo (index, info);
		values.push_back (controller->getParamNormalized (info.id));
	}
	return values;
}

// A host builds its controls from the declared defaults before any value is read, and its
// "reset to default" sets every parameter to them: both must be a fresh instance. (A fresh
// processor's Q is stored as 0.50515, the declared 3.2 to five digits.)
TEST (HostLocks, DeclaredDefaultsAreAFreshInstance)
{
	kvtest::LoadedPlugin fresh;
	ASSERT_TRUE (fresh.instance);
	IEditController* controller = fresh.instance->controller ();
	const std::vector<ParamValue> freshValues = valuesOf (stateOf (fresh.instance->component ()));

	// Every parameter moved away from its declared default, then set back to it.
	kvhost::ParameterChanges altered;
	kvhost::ParameterChanges defaults;
	for (int32 index = 0; index < controller->getParameterCount (); ++index)
	{
		ParameterInfo info {};
		ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);
		EXPECT_NEAR (freshValues[static_cast<size_t> (index)], info.defaultNormalizedValue, kQStoredToFiveDigits) << info.id;
		altered.add (info.id, info.defaultNormalizedValue > 0.5 ? 0.0 : 1.0);
		defaults.add (info.id, info.defaultNormalizedValue);
	}
	const std::vector<ParamValue> alteredValues = valuesOf (stateAfter ({altered}));
	const std::vector<ParamValue> resetValues = valuesOf (stateAfter ({altered, defaults}));
	for (size_t index = 0; index < freshValues.size (); ++index)
	{
		EXPECT_NE (alteredValues[index], freshValues[index]) << index;
		EXPECT_NEAR (resetValues[index], freshValues[index], kQStoredToFiveDigits) << index;
	}
}

} // namespace
