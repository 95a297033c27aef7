// The equaliser engine: per band slot the physical settings, the coefficient set and the filter
// state, the band designs that write the coefficients, and the section that runs a slot.
//
// Slots 0 to 5 are the bands LF, MF1, MF2, MF3, MF4, HF of the left channel, slots 6 to 11 the
// same bands of the right channel.
//
// Real-time safety: updateCoefficients, the designs, runBandSlot and runActiveSlots allocate
// nothing and take no lock, so the processor may call them on the audio thread.
#pragma once

#include "engine/biquadcoefficients.h"
#include "engine/plugparams.h"
#include "engine/recalledresult.h"
#include "engine/sectionchain.h"
#include "engine/simdpath.h"

#include <cstdint>
#include <limits>

namespace kv {

using int16 = std::int16_t;
using int32 = std::int32_t;

constexpr int kNumSlots = 2 * kNumBands;
constexpr int kLowShelfBand = 0;
constexpr int kHighShelfBand = kNumBands - 1;

/** True for a band gain other than 0 dB; NaN counts as 0 dB. */
inline bool isNonZeroGain (double gainDb) { return gainDb < 0.0 || gainDb > 0.0; }

/** The first-order prototype shelf H(z) = (1 + p1 z^-1) / (1 + p2 z^-1). */
struct ShelfPrototype
{
	double p1;
	double p2;
};

/** The inputs of one band's mapping and design: its normalized values as params holds them
    (Q 0 for the shelves), the range factor and the sample rate. The range factor is never 0,
    so the initial value matches no update. */
struct BandInputs
{
	double gain = 0.0;
	double frequency = 0.0;
	double q = 0.0;
	double rangeFactor = 0.0;
	double sampleRate = 0.0;
};

/** What a band's mapping and design computed last, so that a coefficient update redoes only the
    work whose inputs changed. Each RecalledResult serves one function at one place in the code. */
struct BandRecall
{
	// The inputs the band settings and coefficient sets were last written from. A design called
	// directly clears them, so that the next update writes the band again.
	BandInputs inputs;

	// The mapping's exponentials.
	RecalledResult frequencyPower;
	RecalledResult qPower;

	// Peaking design: powers of ten of the peak and the edge gain, tangents of centre and width.
	RecalledResult peakPower;
	RecalledResult edgePower;
	RecalledResult centreTangent;
	RecalledResult widthTangent;

	// Shelving designs: the prototype frequency's cosine, the prototype (a NaN gain: none yet)
	// and the transformation's sines (high shelf) or cosines (low shelf).
	RecalledResult prototypeCosine;
	double prototypeGainDb = std::numeric_limits<double>::quiet_NaN ();
	double prototypeCosTheta = 0.0;
	ShelfPrototype prototype {0.0, 0.0};
	RecalledResult sineOfDifference;
	RecalledResult sineOfSum;
	RecalledResult cosineOfSum;
	RecalledResult cosineOfDifference;
};

class EqEngine
{
public:
	//--- band settings, written by updateCoefficients
	double slotGain[kNumSlots] = {};       // dB, before range scaling
	double slotFrequency[kNumSlots] = {};  // Hz
	double slotQ[kNumSlots] = {};          // peaking slots only
	int16 slotEnabled[kNumSlots] = {};
	double rangeFactor = 0.0;
	double levelTarget = 0.0;              // linear output gain

	//--- biquad slots: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), direct form II
	double slotB0[kNumSlots] = {};
	double slotB1[kNumSlots] = {};
	double slotB2[kNumSlots] = {};
	double slotA1[kNumSlots] = {};
	double slotA2[kNumSlots] = {};
	double slotW1[kNumSlots] = {};
	double slotW2[kNumSlots] = {};

	/** The instruction set runActiveSlots uses: the fastest this CPU runs. Any available path
	    gives the same output; tests set each in turn. */
	SimdPath simdPath = fastestSimdPath ();

	//--- kept results of the previous coefficient updates and designs
	BandRecall bandRecall[kNumBands];
	RecalledResult levelPower;

	/** Coefficients and state of every slot to zero (processor initialisation); the instruction
	    set stays as chosen. */
	void clearAll ();
	/** State of every slot to zero, coefficients kept (activation). */
	void clearState ();

	/** Maps the normalized values to band settings, designs every slot whose gain is not 0 dB
	    and computes the level target. Values outside 0..1 are mapped as the nearest end of the
	    range and NaN as the parameter's default; params itself is left as it is. Never touches
	    the filter state. The results are those of a recomputation of everything, but work is
	    done only where inputs changed: a band whose inputs are bit for bit those of the previous
	    run keeps the settings and coefficient sets that run wrote (a design called directly
	    makes the next run write its band again), a changed band recomputes only the costly parts
	    whose own arguments changed, and the right channel takes the left channel's results. */
	void updateCoefficients (const PlugParams& params, double sampleRate);

	/** True when the block processing runs this slot: gain not 0 dB and band switched on. */
	bool isSlotActive (int slot) const
	{
		return isNonZeroGain (slotGain[slot]) && slotEnabled[slot] != 0;
	}

	/** True when a slot that runs holds a state word larger than kRungOutLevel in absolute
	    value, on either channel: its output would not be silent for a silent input. */
	bool isRinging () const;

	BiquadCoefficients coefficients (int32 slot) const
	{
		return {slotB0[slot], slotB1[slot], slotB2[slot], slotA1[slot], slotA2[slot]};
	}
	void setCoefficients (int32 slot, const BiquadCoefficients& set)
	{
		slotB0[slot] = set.b0;
		slotB1[slot] = set.b1;
		slotB2[slot] = set.b2;
		slotA1[slot] = set.a1;
		slotA2[slot] = set.a2;
	}

	/** Filters count samples in place with the slot's coefficients and advances its state. */
	void runBandSlot (int32 slot, int32 count, double* samples);

	/** One block of both channels: every active slot over its channel in band order, then the
	    level ramp into the outputs. Bit-identical to runBandSlot for each active slot over the
	    whole block followed by the ramp, sample by sample; the independent sections run side by
	    side. left and right are work buffers of count samples, which serve as scratch. */
	template <typename Sample>
	void runActiveSlots (double* left, double* right, Sample* outLeft, Sample* outRight,
	                     int32 count, OutputRamp& ramp);

	/** Second-order peaking section; gainDb is never 0. */
	void designPeaking (int32 slot, double gainDb, int16 centreHz, double bandwidthHz,
	                    double sampleRate);
	/** First-order shelves; gainDb is never 0, frequencyHz is the untruncated band frequency. */
	void designLowShelf (int32 slot, double gainDb, double frequencyHz, double sampleRate);
	void designHighShelf (int32 slot, double gainDb, double frequencyHz, double sampleRate);

	/** The shelf both shelving designs transform, for a gain and the cosine of the prototype
	    frequency (20 Hz below the Nyquist frequency). */
	static ShelfPrototype shelfPrototype (double gainDb, double cosTheta);

private:
	/** Maps and designs a band whose inputs changed and writes its settings and coefficient sets
	    for both channels. */
	void refreshBand (int band, const BandInputs& inputs);
};

} // namespace kv
