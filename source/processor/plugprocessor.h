// The audio half of the plug-in: buses, activation, level smoother, block processing and state.
#pragma once

#include "engine/eqengine.h"
#include "processor/plugparams.h"

#include "public.sdk/source/vst/vstaudioeffect.h"

#include <memory>

namespace kv {

using namespace Steinberg;

class PlugProcessor : public Vst::AudioEffect
{
public:
	PlugProcessor ();

	static FUnknown* createInstance (void* context);

	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
	tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
	                                       Vst::SpeakerArrangement* outputs,
	                                       int32 numOuts) SMTG_OVERRIDE;
	tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) SMTG_OVERRIDE;
	uint32 PLUGIN_API getLatencySamples () SMTG_OVERRIDE { return 0; }
	uint32 PLUGIN_API getTailSamples () SMTG_OVERRIDE { return 0; }
	tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) SMTG_OVERRIDE;
	tresult PLUGIN_API setActive (TBool state) SMTG_OVERRIDE;

	/** Redesigns the band slots from params; at activation (start) the level starts at its
	    target instead of gliding towards it. */
	void updateCoefficients (bool start);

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
};

} // namespace kv
