// realtime_check: plays a seeded program of blocks through a VST3 plug-in on an audio thread
// of its own while the main thread saves and loads states, then reports every allocation, lock,
// wait and system call that the plug-in's process made, as the platform's watch (watch.h) saw
// them. Only the process call is armed: the host's own work (changes, buffers, input) is done
// before arming. The same source builds for Linux and Windows, where the audio thread is a
// Windows thread (std::thread on winpthreads), so that the runtime's per-thread set-up happens
// where it would in a host.
#include "blockprogram.h"
#include "watch.h"

#include "parametersettings.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "processbuffers.h"

#include "params/peermessages.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Steinberg;
using kvrt::Category;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr double kSampleRate = 48000.0;
constexpr int32 kMaxFrames = 2048;
constexpr int32 kStereo = 2;
constexpr uint32_t kSeed = 0x6B765254;
// Each phase re-activates the processor, alternating the sample size.
constexpr int32 kPhaseSampleSizes[] = {Vst::kSample32, Vst::kSample64, Vst::kSample32,
                                       Vst::kSample64};
constexpr int kBlocksPerPhase = 900;
constexpr int kBlocksPerStateLoad = 16;
constexpr int kStateVariants = 8;
// The headless platform type of the editor toolkit: the editor opens without a window.
constexpr FIDString kHeadless = "KvHeadless";

const char* const kUsage =
    "usage: realtime_check --bundle PATH [--editor] [--resonant TITLE=VALUE]...\n"
    "                      [--listen-bands N] [--expect-violations]\n"
    "\n"
    "Plays a seeded program of blocks through the bundle's processor on an audio thread while\n"
    "the main thread saves and loads states, and counts what process does that an audio thread\n"
    "must not: allocate, lock, wait, make system calls.\n"
    "  --editor             keep the plug-in's editor open (headless) all along\n"
    "  --resonant T=V       a setting of the loud blocks that precede silent ones, so that the\n"
    "                       filters still ring when the input falls silent\n"
    "  --listen-bands N     the main thread asks to hear one of bands 0 to N-1 on its own, and\n"
    "                       then none, every few blocks (kv QUILL's listen message), and fails\n"
    "                       unless the processor takes every request\n"
    "  --expect-violations  succeed only when allocations, locks and waits or system calls\n"
    "                       were all seen (for a plug-in made to commit them)\n"
    "Exit codes: 0 as expected; 1 otherwise, or the plug-in failed to load or run; 2 a mistake\n"
    "in the command line.\n";

struct Options
{
	std::string bundle;
	bool editor = false;
	bool expectViolations = false;
	std::vector<std::string> resonant;  // "Title=Value"
	int listenBands = 0;
};

bool parse (int argc, char** argv, Options& options)
{
	for (int i = 1; i < argc; ++i)
	{
		const std::string option = argv[i];
		const bool hasValue = i + 1 < argc;
		if (option == "--bundle" && hasValue)
			options.bundle = argv[++i];
		else if (option == "--resonant" && hasValue)
			options.resonant.push_back (argv[++i]);
		else if (option == "--listen-bands" && hasValue)
			options.listenBands = std::atoi (argv[++i]);
		else if (option == "--editor")
			options.editor = true;
		else if (option == "--expect-violations")
			options.expectViolations = true;
		else
			return false;
	}
	return !options.bundle.empty ();
}

bool fail (const std::string& message)
{
	std::fflush (stdout);
	std::fprintf (stderr, "error: %s\n", message.c_str ());
	return false;
}

/** The controller's automatable parameters and its bypass, and the resonant settings. */
bool readProgramParameters (Vst::IEditController* controller, const Options& options,
                            kvrt::ProgramParameters& parameters)
{
	if (!controller)
		return options.resonant.empty () || fail ("--resonant needs an edit controller");
	for (int32 i = 0; i < controller->getParameterCount (); ++i)
	{
		Vst::ParameterInfo info {};
		if (controller->getParameterInfo (i, info) != kResultOk)
			continue;
		if (info.flags & Vst::ParameterInfo::kCanAutomate)
			parameters.automatable.push_back (info.id);
		if (info.flags & Vst::ParameterInfo::kIsBypass)
		{
			parameters.hasBypass = true;
			parameters.bypass = info.id;
		}
	}
	for (const std::string& assignment : options.resonant)
	{
		std::string error;
		kvhost::ParameterSetting setting;
		if (!kvhost::parseParameterSetting (controller, assignment, setting, error))
			return fail (error);
		parameters.resonant.push_back (setting);
	}
	parameters.listenBands = options.listenBands;
	return true;
}

/** States of random parameter values, saved from the processor before the audio starts. */
std::vector<IPtr<MemoryStream>> saveStateVariants (kvhost::PluginInstance& plugin,
                                                   const kvrt::ProgramParameters& parameters,
                                                   kvrt::BlockProgramWriter& writer)
{
	std::vector<IPtr<MemoryStream>> variants;
	plugin.activate (kSampleRate, kMaxFrames, Vst::kSample32);
	for (int i = 0; i < kStateVariants; ++i)
	{
		kvhost::ParameterChanges changes;
		for (Vst::ParamID id : parameters.automatable)
			changes.add (id, writer.normalizedValue ());
		plugin.flushParameters (&changes);
		auto stream = owned (new MemoryStream);
		if (plugin.component ()->getState (stream) == kResultOk)
			variants.push_back (stream);
	}
	plugin.deactivate ();
	return variants;
}

/** The audio thread: fills each block's input, then calls process armed. */
struct Player
{
	kvhost::PluginInstance& plugin;
	std::vector<kvrt::Block>& program;
	std::atomic<int> played {0};
	int refused = 0;

	void run (int32 sampleSize)
	{
		kvhost::ProcessBuffers separate (sampleSize, kMaxFrames, kStereo);
		kvhost::ProcessBuffers inPlace (sampleSize, kMaxFrames, kStereo, true);
		std::minstd_rand noise (kSeed);
		std::uniform_real_distribution<double> sample (-1.0, 1.0);
		for (kvrt::Block& block : program)
		{
			kvhost::ProcessBuffers& buffers = block.inPlace ? inPlace : separate;
			for (int32 channel = 0; channel < buffers.channels (); ++channel)
				for (int32 i = 0; i < block.frames; ++i)
					buffers.setInput (channel, i, block.amplitude * sample (noise));
			const uint64 allChannels = (uint64 (1) << buffers.channels ()) - 1;
			const uint64 silenceFlags = block.amplitude == 0.0 ? allChannels : 0;
			Vst::ProcessData& data = buffers.data (block.frames, &block.changes, silenceFlags);
			kvrt::setArmed (true);
			const tresult result = plugin.processor ()->process (data);
			kvrt::setArmed (false);
			refused += result != kResultOk;
			played.fetch_add (1, std::memory_order_release);
		}
	}
};

/** What the main thread did while the audio thread played. */
struct MainThreadWork
{
	int stateLoads = 0;
	int listenRequests = 0;
	int listenRequestsTaken = 0;
};

/** The main thread while the audio thread plays: sends each block's listen request once the
    audio thread has reached that block, as an editor's gesture does, and every few blocks saves
    the state and loads either that state or a variant, and hands it to the controller, as a
    host loading a preset does. */
void workWhilePlaying (kvhost::PluginInstance& plugin, const Player& player,
                       const std::vector<IPtr<MemoryStream>>& variants, MainThreadWork& work)
{
	const int blocks = static_cast<int> (player.program.size ());
	for (int index = 0; index < blocks; ++index)
	{
		const std::optional<int> listen = player.program[static_cast<size_t> (index)].listen;
		const bool loadsState = index > 0 && index % kBlocksPerStateLoad == 0;
		if (!listen && !loadsState)
			continue;
		while (player.played.load (std::memory_order_acquire) < index)
			std::this_thread::sleep_for (std::chrono::microseconds (100));
		if (listen)
		{
			++work.listenRequests;
			work.listenRequestsTaken +=
			    plugin.notifyComponent (kv::kListenMessage, kv::kListenBandAttribute, *listen) == kResultOk;
		}
		if (!loadsState)
			continue;
		const int round = index / kBlocksPerStateLoad;
		auto saved = owned (new MemoryStream);
		plugin.component ()->getState (saved);
		IBStream* loaded = variants.empty () || round % 2 == 0
		                       ? saved.get ()
		                       : variants[(round / 2) % variants.size ()].get ();
		loaded->seek (0, IBStream::kIBSeekSet, nullptr);
		work.stateLoads += plugin.component ()->setState (loaded) == kResultOk;
		plugin.syncControllerToComponent ();
	}
}

/** What the watch counted; true when the counts are what the mode expects. */
bool reportViolations (bool expectViolations)
{
	kvrt::printViolations ();
	const auto seen = [] (Category category) { return kvrt::violationCount (category) != 0; };
	if (expectViolations)
		return seen (Category::allocation) && seen (Category::lock) &&
		       (seen (Category::wait) || seen (Category::systemCall));
	return !seen (Category::allocation) && !seen (Category::lock) && !seen (Category::wait) &&
	       !seen (Category::systemCall);
}

bool runCheck (const Options& options)
{
	std::string error;
	auto module = kvhost::PluginModule::load (options.bundle, error);
	if (!module)
		return fail (error);
	// Before any object of the plug-in exists.
	if (!kvrt::watchModule (module->symbol ("GetPluginFactory"), error))
		return fail (error);
	auto plugin = kvhost::PluginInstance::create (module->factory (), error);
	if (!plugin)
		return fail (error);
	kvrt::ProgramParameters parameters;
	if (!readProgramParameters (plugin->controller (), options, parameters))
		return false;

	IPtr<IPlugView> editor;
	if (options.editor)
	{
		if (plugin->controller ())
			editor = owned (plugin->controller ()->createView (Vst::ViewType::kEditor));
		if (!editor || editor->attached (nullptr, kHeadless) != kResultOk)
			return fail ("the editor does not open headless");
	}

	kvrt::BlockProgramWriter writer (parameters, kMaxFrames, kSeed);
	const auto variants = saveStateVariants (*plugin, parameters, writer);
	int blocks = 0;
	int refused = 0;
	MainThreadWork work;
	for (int32 sampleSize : kPhaseSampleSizes)
	{
		std::vector<kvrt::Block> program = writer.write (kBlocksPerPhase);
		if (plugin->activate (kSampleRate, kMaxFrames, sampleSize) != kResultOk)
			return fail ("the processor cannot be activated");
		Player player {*plugin, program};
		std::thread audio ([&player, sampleSize] { player.run (sampleSize); });
		workWhilePlaying (*plugin, player, variants, work);
		audio.join ();
		plugin->deactivate ();
		blocks += static_cast<int> (program.size ());
		refused += player.refused;
	}
	if (editor)
		editor->removed ();

	std::printf ("%d blocks (32- and 64-bit), %zu parameters automated, %d state loads, "
	             "%d listen requests (%d taken), editor %s\n",
	             blocks, parameters.automatable.size (), work.stateLoads, work.listenRequests,
	             work.listenRequestsTaken, editor ? "open" : "none");
	if (!reportViolations (options.expectViolations))
		return fail (options.expectViolations
		                 ? "expected process to allocate, lock, and wait or make system calls"
		                 : "process must not allocate, lock, wait or make system calls");
	if (refused != 0)
		return fail ("process refused " + std::to_string (refused) + " blocks");
	if (work.listenRequestsTaken != work.listenRequests)
		return fail ("the processor refused " + std::to_string (work.listenRequests - work.listenRequestsTaken) +
		             " listen requests");
	return true;
}

} // namespace

int main (int argc, char** argv)
{
	Options options;
	if (!parse (argc, argv, options))
	{
		std::fputs (kUsage, stderr);
		return kExitUsage;
	}
	return runCheck (options) ? 0 : kExitFailure;
}
