// The audio half of the plug-in: buses, activation, level smoother, block processing and state.
#pragma once

#include "engine/bandlistener.h"
#include "engine/eqengine.h"
#include "engine/plugparams.h"
#include "processor/analyzertap.h"
#include "processor/statehandover.h"

#include "public.sdk/source/vst/vstaudioeffect.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace kv {

using namespace Steinberg;

class PlugProcessor : public Vst::AudioEffect
{
public:
	PlugProcessor ();

	static FUnknown* createInstance (void* context);

	//--- set-up
	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
	tresult PLUGIN_API terminate () SMTG_OVERRIDE;
	tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
	                                       Vst::SpeakerArrangement* outputs,
	                                       int32 numOuts) SMTG_OVERRIDE;
	tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) SMTG_OVERRIDE;
	uint32 PLUGIN_API getLatencySamples () SMTG_OVERRIDE { return 0; }
	/** How long the slowest band the parameter ranges allow rings at the current rate, to
	    -120 dB: a host keeps calling process that long after the input ends. */
	uint32 PLUGIN_API getTailSamples () SMTG_OVERRIDE { return tailSamples; }
	tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) SMTG_OVERRIDE;
	tresult PLUGIN_API setActive (TBool state) SMTG_OVERRIDE;

	//--- connection to the controller (main thread)
	tresult PLUGIN_API connect (Vst::IConnectionPoint* other) SMTG_OVERRIDE;
	/** Listening ends with the connection. */
	tresult PLUGIN_API disconnect (Vst::IConnectionPoint* other) SMTG_OVERRIDE;
	/** Takes the band to listen to from a kListenMessage; anything else goes to the base. A
	    message before initialize, without the band attribute or with a band outside LF to HF
	    (or none) changes nothing and returns kResultFalse. */
	tresult PLUGIN_API notify (Vst::IMessage* message) SMTG_OVERRIDE;

	//--- audio thread
	tresult PLUGIN_API process (Vst::ProcessData& data) SMTG_OVERRIDE;

	//--- state
	tresult PLUGIN_API setState (IBStream* stream) SMTG_OVERRIDE;
	tresult PLUGIN_API getState (IBStream* stream) SMTG_OVERRIDE;

	/** Redesigns the band slots from params; at activation (start) the level starts at its
	    target instead of gliding towards it. */
	void updateCoefficients (bool start);

	void processBlock32 (Vst::Sample32** inputs, Vst::Sample32** outputs, int32 numSamples);
	void processBlock64 (Vst::Sample64** inputs, Vst::Sample64** outputs, int32 numSamples);

	PlugParams params;
	double sampleRate = 0.0;
	EqEngine engine;
	int32 maxBlockSize = 0;
	std::unique_ptr<double[]> workLeft;
	std::unique_ptr<double[]> workRight;
	double smoothingTimeMs = 0.0;
	double smoothingComplement = 0.0;
	double smoothingPole = 0.0;
	double smoothedLevel = 0.0;

private:
	template <typename Sample>
	void processBlock (Sample** inputs, Sample** outputs, int32 numSamples);
	/** A block flagged silent while filters still ring: zeros processed as any block, output
	    flags only on channels that came out exactly zero. */
	void ringOut (Vst::AudioBusBuffers& output, int32 numSamples, int32 sampleSize, size_t sampleBytes);
	/** Takes a rate and block size for the designs (main thread, not active). */
	void useSetup (double rate, int32 maxSamplesPerBlock);
	/** Stores the last point of every queue; true when the block carried any queue. */
	bool applyParameterChanges (Vst::IParameterChanges& changes);
	/** Applies a state load waiting for the audio thread; true when there was one. */
	bool takeLoadedState ();
	/** Tells the controller the rate the designs run at, if a host set one up and the
	    controller has not heard it yet. Main thread only. */
	void announceSampleRate ();
	/** Tells the controller where to find the analyzer's ring. Main thread only. */
	void announceAnalyzer ();

	/** getTailSamples at sampleRate. */
	uint32 tailSamples = 0;
	/** Samples the work buffers hold; longer blocks are processed in pieces of this size. */
	int32 workCapacity = 0;
	bool active = false;
	/** A setup arrived while active; setActive takes it from the base's processSetup. */
	bool setupWaiting = false;
	/** sampleRate came from a host's set-up (not the start value). */
	bool rateFromHost = false;
	/** The rate last sent to the controller; 0 when none was sent on this connection. */
	double announcedRate = 0.0;

	/** The band the controller asks to hear (kNoListenBand for none): written on the main
	    thread, read once per block by process. */
	std::atomic<int> listenRequest {kNoListenBand};
	/** Between initialize and terminate: only then are listen messages taken. */
	bool initialized = false;
	/** The heard band's sound and its crossfade with the equaliser (audio thread). */
	BandListener listener;

	/** The processed audio for the editor's analyzer; tapping is decided once per block. */
	AnalyzerTap analyzerTap;
	bool tapping = false;

	// State loads while active travel to the audio thread; the audio thread publishes the
	// record it runs with, so the main thread can save it at any time.
	PendingRecord pendingState;
	RecordSnapshot snapshot;
	PlugParams lastLoaded;           // main thread
	uint64_t loadedGeneration = 0;   // main thread: number of state loads while active
	uint64_t appliedGeneration = 0;  // audio thread: the newest load it has taken
};

} // namespace kv
