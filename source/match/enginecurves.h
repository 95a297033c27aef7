// The curves of a record as the processor plays them, at a comparison's points: the engine's
// own coefficient update and the magnitude of the sections it designed, never a formula of the
// fit's own. Band by band, so that a fit that changes one band measures only that band again.
#pragma once

#include "engine/eqengine.h"

#include <vector>

namespace kv {

class EngineCurves
{
public:
	EngineCurves (std::vector<double> frequencies, double sampleRate);

	/** Designs the bands of params at the rate (only the bands that changed are designed again). */
	void design (const PlugParams& params) { engine.updateCoefficients (params, rate); }

	/** One band's curve at every point in dB: 0 where the band does not play. */
	void bandDb (int band, double* curveDb) const;
	/** One band's power gain (squared magnitude) at every point: 1 where the band does not play. */
	void bandPower (int band, double* power) const;
	/** The Level's power gain. */
	double levelPower () const { return engine.levelTarget * engine.levelTarget; }
	/** The whole curve in dB, as a channel plays it: every playing band, then the Level. */
	std::vector<double> totalDb () const;
	/** The gain in dB the engine maps a band's value to, before the Range. */
	double bandGainDb (int band) const { return engine.slotGain[band]; }
	double bandFrequencyHz (int band) const { return engine.slotFrequency[band]; }

	size_t size () const { return points.size (); }

private:
	EqEngine engine;
	std::vector<double> points;
	double rate;
};

} // namespace kv
