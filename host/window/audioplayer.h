// Audio for the editor under test: the plug-in processes a sine of a chosen frequency (which
// may change while it plays) or the built-in test signal, on a thread of its own paced like a
// host's audio thread (48 kHz, blocks of 512), so that the editor shows what it shows while a
// host plays.
#pragma once

#include "parametersettings.h"
#include "pendingedits.h"
#include "plugininstance.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kvhost {

class AudioPlayer
{
public:
	static constexpr double kSampleRate = 48000.0;
	static constexpr int32 kBlock = 512;
	/** The sine's level, in dBFS. */
	static constexpr double kToneDb = -12.0;

	/** Activates the plug-in, hands it the settings (as a host sends what its controller
	    shows) and starts playing: a sine at toneHz, or the test signal when toneHz is 0. Each
	    block carries the edits pending then. False when the plug-in refuses to activate. */
	bool start (PluginInstance& plugin, double toneHz, const std::vector<ParameterSetting>& settings,
	            PendingEdits& edits);
	/** Moves the sine to a new frequency. */
	void setTone (double hz) { toneHz.store (hz); }
	/** Stops the thread and deactivates the plug-in. */
	void stop ();
	~AudioPlayer () { stop (); }

private:
	void run ();

	PluginInstance* plugin = nullptr;
	PendingEdits* edits = nullptr;
	std::thread thread;
	std::atomic<bool> playing {false};
	std::atomic<double> toneHz {0.0};
	bool testSignal = false;
};

} // namespace kvhost
