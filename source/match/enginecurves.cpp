/*
 * Reads curves from an EqEngine that design has updated. It gives per-band dB or power at the
 * stored frequencies, and the whole channel-0 curve with the Level's linear gain applied.
 */
#include "match/enginecurves.h"

#include "engine/magnituderesponse.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv {

EngineCurves::EngineCurves (std::vector<double> frequencies, double sampleRate)
: points (std::move (frequencies)), rate (sampleRate)
{
}

void EngineCurves::bandDb (int band, double* curveDb) const
{
	if (!engine.isSlotActive (band))
	{
		// Inactive bands give 0 dB here and power 1 in bandPower, so products and sums of bands
		// skip them.
		std::fill (curveDb, curveDb + points.size (), 0.0);
		return;
	}
	const BiquadCoefficients set = engine.coefficients (band);
	for (size_t i = 0; i < points.size (); ++i)
		curveDb[i] = 20.0 * std::log10 (magnitudeResponse (set, points[i], rate));
}

void EngineCurves::bandPower (int band, double* power) const
{
	if (!engine.isSlotActive (band))
	{
		std::fill (power, power + points.size (), 1.0);
		return;
	}
	const BiquadCoefficients set = engine.coefficients (band);
	for (size_t i = 0; i < points.size (); ++i)
	{
		const double magnitude = magnitudeResponse (set, points[i], rate);
		power[i] = magnitude * magnitude;
	}
}

std::vector<double> EngineCurves::totalDb () const
{
	std::vector<double> curve (points.size ());
	for (size_t i = 0; i < points.size (); ++i)
		curve[i] = 20.0 * std::log10 (channelMagnitudeResponse (engine, 0, points[i], rate) * engine.levelTarget);
	return curve;
}

} // namespace kv
