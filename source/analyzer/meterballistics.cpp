#include "analyzer/meterballistics.h"

#include <algorithm>
#include <cmath>

namespace kv {

double levelDb (double amplitude)
{
	return amplitude > 0.0 ? std::max (20.0 * std::log10 (amplitude), MeterBallistics::kSilenceDb)
	                       : MeterBallistics::kSilenceDb;
}

void MeterBallistics::take (float peak, double squares, uint32_t frames, double sampleRate)
{
	// A block with a sample that is no number or infinite has no level to show: it lights the
	// clip light, and the bar, the mark and the RMS go on from what they held (they would stay
	// stuck at the top or at silence).
	if (!std::isfinite (peak) || !std::isfinite (squares))
	{
		clipped = true;
		return;
	}
	if (peak >= 1.0f)
		clipped = true;
	peakSinceStep = std::max (peakSinceStep, peak);
	if (frames == 0 || sampleRate <= 0.0)
		return;
	// An exponential integration: a steady signal reads its exact RMS, whatever the block sizes.
	const double keep = std::exp (-double (frames) / (kRmsSeconds * sampleRate));
	meanSquare = keep * meanSquare + (1.0 - keep) * squares / double (frames);
}

void MeterBallistics::step (double seconds)
{
	const double newPeakDb = levelDb (peakSinceStep);
	peakSinceStep = 0.0f;
	barDb = std::max (std::max (barDb - kFallDbPerSecond * seconds, kSilenceDb), newPeakDb);
	if (newPeakDb >= heldDb)
	{
		heldDb = newPeakDb;
		heldFor = 0.0;
	}
	else if ((heldFor += seconds) > kHoldSeconds)
		heldDb = barDb;
}

void MeterBallistics::restart ()
{
	const bool wasClipped = clipped;
	*this = MeterBallistics {};
	clipped = wasClipped;
}

double MeterBallistics::rmsDb () const
{
	return levelDb (std::sqrt (meanSquare));
}

} // namespace kv
