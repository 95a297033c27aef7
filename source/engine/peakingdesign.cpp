// Peaking band: a digital parametric section whose gain at the Nyquist frequency is that of the
// equivalent analog band, so a band high in the spectrum keeps its analog shape. Its centre
// warping term is the square of W times (G2 - G1sq) / (G2 - 1). The constants are used as
// written and every sum and product keeps its order, so the coefficients are bit-exact.
#include "engine/eqengine.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kFourPiToTheFourth = 389.6363641360097;
constexpr double kFourPiSquared = 39.47841760435743;
constexpr double kPiSquared = 9.869604401089358;

// Both tangents of the design grow without bound towards the Nyquist frequency, and centre and
// bandwidth just below it give poles on the unit circle. Above this fraction of the Nyquist
// frequency a band is designed at the fraction. The band ranges stay below it at every sample
// rate from 33685 Hz up, so there the limit changes nothing.
constexpr double kHighestNyquistFraction = 0.95;

// Below this size the differences of nearly equal gains that the design divides by lose their
// precision (from about 5e-14 dB on the section can become NaN or unstable). A band this small
// is inaudible, so it is left flat.
constexpr double kSmallestDesignedGainDb = 1e-12;

} // namespace

void EqEngine::designPeaking (int32 slot, double gainDb, int16 centreHz, double bandwidthHz,
                              double sampleRate)
{
	BandRecall& recall = bandRecall[slot % kNumBands];
	recall.inputs = BandInputs {};
	const double a = std::fabs (gainDb);
	if (a < kSmallestDesignedGainDb)
	{
		setCoefficients (slot, {1.0, 0.0, 0.0, 0.0, 0.0});
		return;
	}
	const double k = 1.0 / sampleRate;
	const double highestHz = kHighestNyquistFraction * (0.5 * sampleRate);
	const double f0 = std::min (static_cast<double> (centreHz), highestHz);
	const double df = std::min (bandwidthHz, highestHz);

	// The design is carried out for the boost of size a; a cut swaps numerator and denominator.
	const double G = recall.peakPower (a * 0.05, tenToThe);
	// The band edge is 3 dB below the peak above 6 dB, at half the peak (in dB) up to 6 dB.
	const double GB = recall.edgePower (a > 6.0 ? (a - 3.0) * 0.05 : a * 0.025, tenToThe);
	const double G2 = G * G;
	const double GB2 = GB * GB;

	const double A = df * df * kFourPiToTheFourth * k * k * (GB2 - 1.0) / (G2 - GB2);
	const double centreTerm = f0 * f0 * kFourPiSquared * k * k - kPiSquared;
	const double P = centreTerm * centreTerm;
	const double G1sq = (G2 * A + P) / (P + A);
	const double G1 = std::sqrt (G1sq);

	const double W = recall.centreTangent (f0 * kPi * k, tangent);
	const double W2 = W * W;
	const double R = (G2 - G1sq) * (GB2 - 1.0) / ((G2 - 1.0) * std::fabs (GB2 - G1sq));
	const double sqrtR = std::sqrt (R);
	const double T = recall.widthTangent (df * kPi * k, tangent);
	const double V = ((G2 - G1sq) / (G2 - 1.0)) * W;
	const double V2 = V * V;

	// Where the Nyquist gain meets the edge gain, R is infinite and E0 is 0 times infinity;
	// E0 then takes its limit, T^2 W2^2 (G2 - G1sq)(GB2 - 1) / (G2 - 1).
	const double E0 = GB2 != G1sq
	                      ? ((W2 * R + sqrtR) * T * W2 + (W2 * sqrtR + 1.0) * T) * T
	                            * std::fabs (GB2 - G1sq)
	                      : T * T * (W2 * W2) * ((G2 - G1sq) * (GB2 - 1.0) / (G2 - 1.0));
	const double E1 = E0 - 2.0 * V2
	                           * (std::fabs (GB2 - G1)
	                              - std::sqrt (std::fabs (GB2 - G1sq) * (GB2 - 1.0)));
	const double E2 = 2.0 * V2 * (std::fabs (G2 - G1) - std::sqrt ((G2 - 1.0) * (G2 - G1sq)));
	const double F = std::fabs (G2 - GB2);
	const double alpha = std::sqrt ((E1 + E2) * (1.0 / F));
	const double beta = std::sqrt ((G2 * E1 + GB2 * E2) * (1.0 / F));

	// Boost: numerator (G1, beta), denominator (1, alpha); a cut exchanges the two.
	const bool boost = gainDb > 0.0;
	const double numGain = boost ? G1 : 1.0;
	const double numWidth = boost ? beta : alpha;
	const double denGain = boost ? 1.0 : G1;
	const double denWidth = boost ? alpha : beta;

	const double n = 1.0 / (denGain + V2 + denWidth);
	setCoefficients (slot, {(numGain + V2 + numWidth) * n, (numGain - V2) * -2.0 * n,
	                        (numGain + V2 - numWidth) * n, (denGain - V2) * -2.0 * n,
	                        (denGain + V2 - denWidth) * n});
}

} // namespace kv
