// Properties of the peaking sections, measured on their magnitude responses.
#include "engine/eqengine.h"
#include "engine/magnituderesponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kv {
namespace {

constexpr int32 kSlot = 2;

double decibels (double magnitude) { return 20.0 * std::log10 (magnitude); }

struct PeakingBand
{
	double sampleRate;
	int16 centreHz;
	double bandwidthHz;
	double gainDb;

	std::string name () const
	{
		return std::to_string (centreHz) + " Hz / " + std::to_string (bandwidthHz) + " Hz, "
		       + std::to_string (gainDb) + " dB at " + std::to_string (sampleRate);
	}
};

BiquadCoefficients design (const PeakingBand& band)
{
	EqEngine engine;
	engine.designPeaking (kSlot, band.gainDb, band.centreHz, band.bandwidthHz, band.sampleRate);
	return engine.coefficients (kSlot);
}

double responseDb (const BiquadCoefficients& set, double frequencyHz, double sampleRate)
{
	return decibels (magnitudeResponse (set, frequencyHz, sampleRate));
}

// The largest deviation from 0 dB (signed) and where it lies: a logarithmic scan, then a
// golden-section search around the best point of the scan.
struct Extreme
{
	double db;
	double frequencyHz;
};

Extreme largestDeviation (const BiquadCoefficients& set, double sampleRate)
{
	const double nyquist = sampleRate / 2;
	const auto size = [&] (double f) { return std::fabs (responseDb (set, f, sampleRate)); };
	constexpr int kPoints = 4000;
	const double step = std::log (nyquist) / kPoints;
	int best = 0;
	for (int i = 1; i <= kPoints; ++i)
		if (size (std::exp (i * step)) > size (std::exp (best * step)))
			best = i;
	double lo = std::exp ((best - 1) * step);
	double hi = std::min (std::exp ((best + 1) * step), nyquist);
	const double ratio = (std::sqrt (5.0) - 1.0) / 2.0;
	for (int i = 0; i < 200; ++i)
	{
		const double left = hi - ratio * (hi - lo);
		const double right = lo + ratio * (hi - lo);
		if (size (left) < size (right))
			lo = left;
		else
			hi = right;
	}
	const double f = (lo + hi) / 2;
	return {responseDb (set, f, sampleRate), f};
}

const PeakingBand kBands[] = {
    {48000, 1000, 1000, 6},      {48000, 1000, 1000, -6},   {44100, 1000, 1000.0 / 3, 12},
    {48000, 250, 250, -3},       {44100, 16000, 16000, 16}, {96000, 5000, 500, 16},
    {96000, 5000, 500, -16},     {48000, 40, 4, 10},        {192000, 12000, 3000, -1},
    {48000, 8000, 7999.5, 6.0001}, {384000, 16000, 1600, -9}, {44100, 15999, 15999.9, -16},
};

TEST (PeakingDesign, UnityAtZeroHertzAndPeakOfTheBandGain)
{
	for (const auto& band : kBands)
	{
		const BiquadCoefficients set = design (band);
		EXPECT_NEAR (responseDb (set, 0.0, band.sampleRate), 0.0, 1e-9) << band.name ();
		EXPECT_NEAR (largestDeviation (set, band.sampleRate).db, band.gainDb, 1e-6) << band.name ();
	}
}

TEST (PeakingDesign, CutIsTheReciprocalOfTheBoost)
{
	for (const auto& band : kBands)
	{
		const BiquadCoefficients boost = design ({band.sampleRate, band.centreHz,
		                                          band.bandwidthHz, std::fabs (band.gainDb)});
		const BiquadCoefficients cut = design ({band.sampleRate, band.centreHz,
		                                        band.bandwidthHz, -std::fabs (band.gainDb)});
		for (double f = 0.0; f <= band.sampleRate / 2; f += band.sampleRate / 2 / 97)
			EXPECT_NEAR (responseDb (boost, f, band.sampleRate) + responseDb (cut, f, band.sampleRate),
			             0.0, 1e-9)
			    << band.name () << " at " << f << " Hz";
	}
}

TEST (PeakingDesign, NyquistGainOfTheReferenceBands)
{
	EXPECT_NEAR (responseDb (design ({48000, 1000, 1000, 6}), 24000, 48000), 0.0113, 0.00005);
	EXPECT_NEAR (responseDb (design ({48000, 1000, 1000, -6}), 24000, 48000), -0.0113, 0.00005);

	// At the top of the range the largest gain moves below the centre frequency.
	const BiquadCoefficients top = design ({44100, 16000, 16000, 16});
	EXPECT_NEAR (responseDb (top, 22050, 44100), 14.45, 0.005);
	EXPECT_NEAR (responseDb (top, 16000, 44100), 15.92, 0.005);
	const Extreme extreme = largestDeviation (top, 44100);
	EXPECT_NEAR (extreme.db, 16.0, 1e-6);
	EXPECT_NEAR (extreme.frequencyHz, 10290, 5);
}

TEST (PeakingDesign, ReferenceBandPeaksNearItsCentre)
{
	const Extreme extreme = largestDeviation (design ({48000, 1000, 1000, 6}), 48000);
	EXPECT_NEAR (extreme.db, 6.0, 1e-6);
	EXPECT_NEAR (extreme.frequencyHz, 999.35, 0.01);
}

// Where a band crosses a level on its way up to the peak and down again.
struct Crossings
{
	double lowerHz;
	double upperHz;
};

Crossings crossings (const BiquadCoefficients& set, double sampleRate, double centreHz,
                     double levelDb)
{
	const auto beyond = [&] (double f) {
		return std::fabs (responseDb (set, f, sampleRate)) > std::fabs (levelDb);
	};
	const auto bisect = [&] (double outside, double inside) {
		for (int i = 0; i < 100; ++i)
		{
			const double middle = (outside + inside) / 2;
			(beyond (middle) ? inside : outside) = middle;
		}
		return (outside + inside) / 2;
	};
	return {bisect (1.0, centreHz), bisect (sampleRate / 2, centreHz)};
}

TEST (PeakingDesign, BandEdgesOfTheReferenceBand)
{
	// Edge gain at +6 dB is 3 dB.
	const Crossings edges = crossings (design ({48000, 1000, 1000, 6}), 48000, 1000, 3.0);
	EXPECT_NEAR (edges.lowerHz, 617, 0.5);
	EXPECT_NEAR (edges.upperHz, 1617, 0.5);
}

// The band edge lies 3 dB below the peak above 6 dB and at half the peak up to 6 dB; with the
// right edge gain the edges of a band well below the Nyquist frequency are its bandwidth apart.
TEST (PeakingDesign, EdgesAreTheBandwidthApartAtTheEdgeGain)
{
	for (const double gainDb :
	     {1.0, 4.0, 5.5, 6.0, 6.5, 9.0, 12.0, 16.0, -2.0, -5.0, -6.0, -7.0, -16.0})
		for (const double bandwidthHz : {50.0, 200.0, 1000.0})
		{
			const double size = std::fabs (gainDb);
			const double edgeDb = size > 6.0 ? size - 3.0 : size / 2.0;
			const Crossings edges = crossings (design ({48000, 2000, bandwidthHz, gainDb}), 48000,
			                                   2000, edgeDb);
			EXPECT_NEAR (edges.upperHz - edges.lowerHz, bandwidthHz, bandwidthHz * 1e-3)
			    << gainDb << " dB, " << bandwidthHz << " Hz";
		}
}

TEST (PeakingDesign, EdgeRuleIsContinuousAtSixDecibels)
{
	const BiquadCoefficients atSix = design ({48000, 3000, 700, 6.0});
	const BiquadCoefficients justAbove = design ({48000, 3000, 700, 6.0 + 1e-9});
	EXPECT_NEAR (justAbove.b0, atSix.b0, 1e-9);
	EXPECT_NEAR (justAbove.b2, atSix.b2, 1e-9);
	EXPECT_NEAR (justAbove.a1, atSix.a1, 1e-9);
	EXPECT_NEAR (justAbove.a2, atSix.a2, 1e-9);
}

TEST (PeakingDesign, NanodecibelBandStaysANanodecibelBand)
{
	const BiquadCoefficients set = design ({48000, 1000, 1000, 1e-9});
	const Extreme extreme = largestDeviation (set, 48000);
	EXPECT_NEAR (extreme.db, 1e-9, 1e-10);
	EXPECT_NEAR (responseDb (set, 0.0, 48000), 0.0, 1e-10);
}

// Below about 5e-14 dB the design's differences of nearly equal gains vanish and the section
// came out NaN or with a pole on the unit circle; such a band is now flat.
TEST (PeakingDesign, GainTooSmallToResolveGivesAFlatSection)
{
	for (const double gainDb : {1e-13, -3e-14, 1.7e-15, -1e-300})
		for (const double rate : {8000.0, 44100.0, 384000.0})
			for (const int16 centre : {40, 3577, 15999})
			{
				const BiquadCoefficients set = design ({rate, centre, centre / 4.4668, gainDb});
				for (const double f : {0.0, centre * 0.5, rate / 2})
					EXPECT_NEAR (responseDb (set, f, rate), 0.0, 1e-12)
					    << gainDb << " dB, " << centre << " Hz at " << rate;
				EXPECT_LT (std::fabs (set.a2), 1.0);
			}
}

TEST (PeakingDesign, PicodecibelBandIsStillDesigned)
{
	for (const double gainDb : {1e-12, -1e-12, 1e-11})
	{
		const BiquadCoefficients set = design ({48000, 1000, 500, gainDb});
		EXPECT_NEAR (responseDb (set, 1000, 48000), gainDb, 0.05 * std::fabs (gainDb)) << gainDb;
	}
}

// Above 95 % of the Nyquist frequency the tangents of the design run away and the top centre
// and bandwidth settings gave poles on the unit circle at 32000 Hz (and garbage above the
// Nyquist frequency at lower rates): centre and bandwidth stop there.
TEST (PeakingDesign, CentreAndBandwidthStopAtNinetyFivePercentOfNyquist)
{
	const BiquadCoefficients atLimit = design ({32000, 15200, 15200, -16});
	for (const int16 centre : {15200, 15600, 15999})
		for (const double bandwidth : {15200.0, 15999.9, 16000.0, 40000.0})
		{
			const BiquadCoefficients set = design ({32000, centre, bandwidth, -16});
			EXPECT_EQ (set.b0, atLimit.b0);
			EXPECT_EQ (set.b1, atLimit.b1);
			EXPECT_EQ (set.b2, atLimit.b2);
			EXPECT_EQ (set.a1, atLimit.a1);
			EXPECT_EQ (set.a2, atLimit.a2);
		}
	// Just below the limit the settings still count.
	EXPECT_NE (design ({32000, 15199, 15200, -16}).a1, atLimit.a1);
	EXPECT_NE (design ({32000, 15200, 15199, -16}).a1, atLimit.a1);
}

TEST (PeakingDesign, BandsAboveTheLimitKeepTheirShape)
{
	for (const double rate : {8000.0, 11025.0, 22050.0, 32000.0})
		for (const double gainDb : {16.0, 3.0, -16.0})
		{
			const PeakingBand band {rate, 15999, 15999.9, gainDb};
			const BiquadCoefficients set = design (band);
			EXPECT_NEAR (responseDb (set, 0.0, rate), 0.0, 1e-9) << band.name ();
			EXPECT_NEAR (largestDeviation (set, rate).db, gainDb, 1e-6) << band.name ();
		}
}

} // namespace
} // namespace kv
