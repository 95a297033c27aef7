// The analyzer through the loaded bundle, in hosts that connect processor and controller and in
// hosts that never do: the editor opens, audio plays, and everything comes down in any order.
#include "moduletestenv.h"

#include "processbuffers.h"

#include "pluginterfaces/gui/iplugview.h"

#include <cmath>

using namespace Steinberg;

namespace {

// The headless platform type of the editor toolkit: the editor opens without a window.
constexpr FIDString kHeadless = "KvHeadless";
constexpr int32 kBlock = 512;

/** Plays a few blocks of a sine through the processor. */
void play (kvhost::PluginInstance& plugin, int blocks)
{
	kvhost::ProcessBuffers buffers (Vst::kSample32, kBlock);
	for (int block = 0; block < blocks; ++block)
	{
		for (int32 i = 0; i < kBlock; ++i)
		{
			const double value = 0.25 * std::sin (0.13 * (block * kBlock + i));
			buffers.setInput (0, i, value);
			buffers.setInput (1, i, value);
		}
		ASSERT_EQ (plugin.processor ()->process (buffers.data (kBlock)), kResultOk);
	}
}

class ModuleAnalyzer : public testing::TestWithParam<bool>
{
protected:
	void SetUp () override
	{
		module = kvtest::loadBundle ();
		ASSERT_TRUE (module);
		std::string error;
		instance = kvhost::PluginInstance::create (module->factory (), error, -1, GetParam ());
		ASSERT_TRUE (instance) << error;
		ASSERT_EQ (instance->activate (48000.0, kBlock, Vst::kSample32), kResultOk);
	}

	std::unique_ptr<kvhost::PluginModule> module;
	std::unique_ptr<kvhost::PluginInstance> instance;
};

TEST_P (ModuleAnalyzer, EditorOpensWhileAudioPlaysAndClosesBeforeThePlugIn)
{
	auto view = owned (instance->controller ()->createView ("editor"));
	ASSERT_TRUE (view);
	ASSERT_EQ (view->attached (nullptr, kHeadless), kResultOk);
	play (*instance, 40);
	EXPECT_EQ (view->removed (), kResultOk);
	view = nullptr;
	play (*instance, 4);
	instance.reset ();
}

TEST_P (ModuleAnalyzer, PlugInEndsWhileTheEditorIsStillOpen)
{
	auto view = owned (instance->controller ()->createView ("editor"));
	ASSERT_TRUE (view);
	ASSERT_EQ (view->attached (nullptr, kHeadless), kResultOk);
	play (*instance, 20);
	// The host terminates processor and controller before it closes the editor.
	instance.reset ();
	EXPECT_EQ (view->removed (), kResultOk);
	view = nullptr;
}

INSTANTIATE_TEST_SUITE_P (Hosts, ModuleAnalyzer, testing::Values (true, false),
                          [] (const testing::TestParamInfo<bool>& info) {
	                          return info.param ? "connected" : "neverConnected";
                          });

} // namespace
