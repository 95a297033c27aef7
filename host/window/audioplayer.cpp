/*
 * Plays audio through a plug-in on its own thread. start stops any earlier run, activates the
 * instance at 32-bit samples, flushes the initial parameter settings while nothing plays, then
 * starts run. Each block run fills the stereo input with a sine or the repeating test signal,
 * moves pending edits into a change list, calls process and sleeps until the block's scheduled
 * time. stop clears playing, joins the thread and only then deactivates; toneHz and playing are
 * atomics shared between the threads.
 */
#include "audioplayer.h"

#include "parameterchanges.h"
#include "processbuffers.h"
#include "testsignal.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace kvhost {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The test signal repeats; its pink noise fills the first third of each round.
constexpr double kTestSignalSeconds = 6.0;

} // namespace

bool AudioPlayer::start (PluginInstance& instance, double hz, const std::vector<ParameterSetting>& settings,
                         PendingEdits& pending)
{
	// A second start ends the earlier thread and deactivation before activating again.
	stop ();
	if (instance.activate (kSampleRate, kBlock, Vst::kSample32) != kResultOk)
		return false;
	ParameterChanges changes;
	for (const ParameterSetting& setting : settings)
		changes.add (setting.id, setting.normalized);
	instance.flushParameters (&changes);
	plugin = &instance;
	edits = &pending;
	toneHz.store (hz);
	// A frequency of zero or less selects the test signal; set before the thread starts, so run
	// sees it.
	testSignal = hz <= 0.0;
	playing.store (true);
	thread = std::thread ([this] { run (); });
	return true;
}

void AudioPlayer::stop ()
{
	// A player never started, or already stopped, has nothing to undo.
	if (!plugin)
		return;
	playing.store (false);
	if (thread.joinable ())
		thread.join ();
	plugin->deactivate ();
	plugin = nullptr;
}

void AudioPlayer::run ()
{
	ProcessBuffers buffers (Vst::kSample32, kBlock);
	ParameterChanges changes;
	std::unique_ptr<TestSignal> signal;
	std::vector<double> frames (2 * kBlock);
	double phase = 0.0;
	// Decibels to linear gain: -20 dB gives 10^(-1) = 0.1.
	const double amplitude = std::pow (10.0, kToneDb / 20.0);
	const auto blockTime = std::chrono::duration<double> (kBlock / kSampleRate);
	auto next = std::chrono::steady_clock::now ();
	while (playing.load ())
	{
		if (testSignal)
		{
			// A read that returns less than a full block marks the end of a round; the partial
			// block is dropped and a fresh signal fills the whole block. Frames are interleaved
			// left, right.
			if (!signal || signal->read (frames.data (), kBlock) < kBlock)
			{
				signal = std::make_unique<TestSignal> (kSampleRate, kTestSignalSeconds);
				signal->read (frames.data (), kBlock);
			}
			for (int32 i = 0; i < kBlock; ++i)
			{
				buffers.setInput (0, i, frames[2 * i]);
				buffers.setInput (1, i, frames[2 * i + 1]);
			}
		}
		else
		{
			// The frequency is reread each block, so changes take effect at block boundaries.
			// Example: 440 Hz at 48000 Hz advances the phase by about 0.0576 per sample.
			const double step = kTwoPi * toneHz.load () / kSampleRate;
			for (int32 i = 0; i < kBlock; ++i)
			{
				const double value = amplitude * std::sin (phase);
				// Wrapping the phase into [0, 2π) keeps it from growing and losing precision.
				phase = std::fmod (phase + step, kTwoPi);
				buffers.setInput (0, i, value);
				buffers.setInput (1, i, value);
			}
		}
		changes.clear ();
		edits->moveInto (changes);
		plugin->processor ()->process (buffers.data (kBlock, &changes));
		// The deadline advances by a fixed block time from the last one rather than from now, so
		// processing time does not shift the schedule; when behind, sleep_until returns at once.
		next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
		std::this_thread::sleep_until (next);
	}
}

} // namespace kvhost
