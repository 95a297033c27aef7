// Shelving bands: one first-order prototype shelf placed 20 Hz below the Nyquist frequency,
// moved to the band frequency by a first-order allpass transformation (lowpass-to-lowpass for
// the high shelf, lowpass-to-highpass for the low shelf). The constants are used as written and
// every sum and product keeps its order, so the coefficients are bit-exact.
#include "engine/eqengine.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTenthOfLn10 = 0.2302585092994046;
// Power gain of the prototype at its own frequency (e^-0.3): 1.3029 dB from 0 dB.
constexpr double kPrototypePowerGain = 0.740818220681718;
// Below this size the prototype's pole is designed for this size and the zero alone sets the
// gain, so small shelves keep a usable pole.
constexpr double kSmallestDesignedCut = -4.0;

struct ShelfAngles
{
	double theta;  // prototype frequency, 20 Hz below the Nyquist frequency
	double omega;  // band frequency
};

// The transformation needs the band frequency below the prototype frequency; a higher band
// (the top of the high shelf's range at sample rates up to 36040 Hz) would give a section with
// its pole on or outside the unit circle, so it is placed at the prototype frequency.
ShelfAngles shelfAngles (double frequencyHz, double sampleRate)
{
	const double k = 1.0 / sampleRate;
	const double bandHz = std::min (frequencyHz, sampleRate * 0.5 - 20.0);
	return {(sampleRate - 40.0) * k * kPi, bandHz * kTwoPi * k};
}

/** A band's prototype, taken over from its previous design for the same gain and cosine. */
ShelfPrototype recalledPrototype (BandRecall& recall, double gainDb, double theta)
{
	const double c = recall.prototypeCosine (theta, cosine);
	if (!sameNumber (gainDb, recall.prototypeGainDb) || !sameNumber (c, recall.prototypeCosTheta))
	{
		recall.prototype = EqEngine::shelfPrototype (gainDb, c);
		recall.prototypeGainDb = gainDb;
		recall.prototypeCosTheta = c;
	}
	return recall.prototype;
}

} // namespace

ShelfPrototype EqEngine::shelfPrototype (double gainDb, double cosTheta)
{
	const double c = cosTheta;
	const double m0 = -std::fabs (gainDb);
	const bool split = m0 > kSmallestDesignedCut;
	const double m = split ? kSmallestDesignedCut : m0;

	const double E = std::exp (m * kTenthOfLn10);
	const double D = kPrototypePowerGain;
	const double S = std::sqrt (E);
	const double dMinusS = D - S;
	const double sPlusD = S + D;
	// The root below 1 of |H(e^j theta)|^2 = D for the cut of size m: the pole inside the circle.
	const double Z = (std::sqrt ((dMinusS * dMinusS * c - sPlusD * sPlusD + 2.0 * D * (E + 1.0))
	                             * (c + 1.0))
	                  + (dMinusS * c + (E - S)))
	                 / (E - D);
	// The zero sets the gain at the Nyquist frequency to m0 dB.
	const double X = split ? std::exp (m0 * kTenthOfLn10) : E;
	const double oneMinusZ = 1.0 - Z;
	const double Y = 1.0 - std::sqrt (oneMinusZ * oneMinusZ * X);

	// A boost is the exact reciprocal of the cut: zero and pole exchanged.
	return gainDb > 0.0 ? ShelfPrototype {Z, Y} : ShelfPrototype {Y, Z};
}

void EqEngine::designHighShelf (int32 slot, double gainDb, double frequencyHz, double sampleRate)
{
	BandRecall& recall = bandRecall[slot % kNumBands];
	recall.inputs = BandInputs {};
	const auto [theta, omega] = shelfAngles (frequencyHz, sampleRate);
	const auto [p1, p2] = recalledPrototype (recall, gainDb, theta);
	const double lambda = recall.sineOfDifference ((theta - omega) * 0.5, sine) /
	                      recall.sineOfSum ((omega + theta) * 0.5, sine);
	const double n = 1.0 / (lambda * p2 - 1.0);
	setCoefficients (slot, {(lambda * p1 - 1.0) * n, (lambda - p1) * n, 0.0, (lambda - p2) * n, 0.0});
}

void EqEngine::designLowShelf (int32 slot, double gainDb, double frequencyHz, double sampleRate)
{
	BandRecall& recall = bandRecall[slot % kNumBands];
	recall.inputs = BandInputs {};
	const auto [theta, omega] = shelfAngles (frequencyHz, sampleRate);
	const auto [p1, p2] = recalledPrototype (recall, gainDb, theta);
	const double mu = recall.cosineOfSum ((omega + theta) * 0.5, cosine) /
	                  recall.cosineOfDifference ((theta - omega) * 0.5, cosine);
	const double n = 1.0 / (mu * p2 + 1.0);
	setCoefficients (slot, {(mu * p1 + 1.0) * n, -((mu + p1) * n), 0.0, -((mu + p2) * n), 0.0});
}

} // namespace kv
