/*
 * Checks the parameter table and its ranges against the engine: which identifiers exist, their
 * order and flags, each exponential range's stored log span, and whether the controller's
 * displayed plain value equals what EqEngine derives. enginePlain stores one normalized value into
 * a fresh PlugParams, runs updateCoefficients at 48 kHz, and reads back the level in dB, the range
 * in percent, or the band slot that the identifier picks. The last test compares that value with
 * normalizedParamToPlain for every non-toggle parameter at seven points from 0 to 1.
 */
#include "controller/plugcontroller.h"
#include "engine/eqengine.h"
#include "engine/parameterranges.h"
#include "params/parameters.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace kv {
namespace {

TEST (ParameterTable, IdentifiersAreTheBandLayoutWithoutShelfQ)
{
	std::set<ParamID> ids;
	for (const auto& entry : parameterTable ())
		ids.insert (entry.id);
	EXPECT_EQ (ids.size (), kNumParameters);
	// Each id from 0 to 27 must be present exactly when it is at most 26 and neither 5 nor 25;
	// findParameter then returns null for those three absent ones.
	for (ParamID id = 0; id <= 27; ++id)
		EXPECT_EQ (ids.count (id) == 1, id != 5 && id != 25 && id <= 26) << "id " << id;
	EXPECT_EQ (findParameter (5), nullptr);
	EXPECT_EQ (findParameter (25), nullptr);
	EXPECT_EQ (findParameter (27), nullptr);
}

TEST (ParameterTable, RegistrationOrderAndFlags)
{
	const auto& table = parameterTable ();
	EXPECT_EQ (std::u16string (table[0].title), u"Bypass");
	EXPECT_EQ (table[0].flags, 65537);
	EXPECT_EQ (std::u16string (table[4].title), u"Freq_LF");
	EXPECT_EQ (std::u16string (table[5].title), u"ChanStatus_LF");
	EXPECT_EQ (std::u16string (table[24].title), u"ChanStatus_HF");
	// From the second entry on, every flag word is 1 and identifiers strictly rise, so table order
	// is identifier order.
	for (size_t i = 1; i < table.size (); ++i)
	{
		EXPECT_EQ (table[i].flags, 1) << i;
		EXPECT_LT (table[i - 1].id, table[i].id);
	}
}

TEST (ParameterRanges, ExponentialSpansAreTheRatiosOfTheirEnds)
{
	// The stored natural-log span must match ln(max/min) to a relative 1e-15.
	for (const ExponentialRange& range : {kLowShelfFrequencyRange, kPeakingFrequencyRange,
	                                      kHighShelfFrequencyRange, kQRange})
		EXPECT_NEAR (range.lnSpan, std::log (range.max / range.min), 1e-15 * range.lnSpan) << range.max;
}

/** The plain value the engine plays for a parameter's normalized value. */
double enginePlain (const ParamSpec& entry, double normalized)
{
	PlugParams record;
	storeParameterValue (record, entry.id, normalized);
	EqEngine engine;
	engine.updateCoefficients (record, 48000.0);
	if (entry.id == ParamIds::kLevel)
		return 20.0 * std::log10 (engine.levelTarget);
	if (entry.id == ParamIds::kRange)
		return 100.0 * engine.rangeFactor;
	// Band index from the identifier: any id in the first stride after kBandBase gives band 0;
	// within the band the id selects gain, frequency or, failing both, Q.
	const int band = static_cast<int> ((entry.id - ParamIds::kBandBase) / ParamIds::kBandStride);
	if (entry.id == ParamIds::gain (band))
		return engine.slotGain[band];
	if (entry.id == ParamIds::frequency (band))
		return engine.slotFrequency[band];
	return engine.slotQ[band];
}

TEST (ParameterRanges, ControllerShowsThePlainValueTheEnginePlays)
{
	Vst::HostApplication host;
	IPtr<PlugController> controller = owned (new PlugController);
	ASSERT_EQ (controller->initialize (&host), kResultOk);
	for (const ParamSpec& entry : parameterTable ())
	{
		if (entry.kind == ParamKind::toggle)
			continue;
		for (const double normalized : {0.0, 0.1, 0.25, 0.5, 0.73, 0.9, 1.0})
		{
			const double shown = controller->normalizedParamToPlain (entry.id, normalized);
			// The engine never scales the band gains by less than 1 %.
			const double expected = entry.id == ParamIds::kRange ? std::max (shown, 1.0) : shown;
			// Relative tolerance of 1e-12, floored to an absolute 1e-12 for values under 1 in
			// magnitude.
			EXPECT_NEAR (enginePlain (entry, normalized), expected, 1e-12 * std::max (1.0, std::fabs (expected)))
			    << "parameter " << entry.id << " at " << normalized;
		}
	}
	controller->terminate ();
}

} // namespace
} // namespace kv
