// The plug-in's magnitude response, measured as a host can: a unit impulse on both inputs, the
// left output recorded, and the discrete-time Fourier transform of that recording evaluated at
// exactly the frequencies asked for (no bins, no interpolation).
#pragma once

#include "blockrunner.h"
#include "pluginsession.h"
#include "responseplot.h"

#include <vector>

namespace kvhost {

class ImpulseResponse
{
public:
	/** Records length samples of the processor's answer to an impulse at sample 0. */
	ImpulseResponse (BlockRunner& runner, double sampleRate, int64_t length);

	/** The gain at a frequency in dB; -inf where the response is exactly zero. */
	double gainDb (double frequency) const;

	/** How long a recording must be: long enough for the narrowest band to ring out. */
	static int64_t lengthFor (double sampleRate);

private:
	std::vector<double> samples;
	double sampleRate;
};

/** The response at the plot's frequencies, titled with the plug-in, its settings and the rate. */
ResponseCurve plotCurve (const ImpulseResponse& response, PluginSession& session, double sampleRate);

} // namespace kvhost
