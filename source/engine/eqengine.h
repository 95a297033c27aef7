// The equaliser engine: per band slot the physical settings, the coefficient set and the filter
// state, the band designs that write the coefficients, and the section that runs a slot.
//
// Slots 0 to 5 are the bands LF, MF1, MF2, MF3, MF4, HF of the left channel, slots 6 to 11 the
// same bands of the right channel.
//
// Real-time safety: updateCoefficients, the designs and runBandSlot allocate nothing and take no
// lock, so the processor may call them on the audio thread.
#pragma once

#include "engine/biquadcoefficients.h"
#include "processor/plugparams.h"

#include "pluginterfaces/base/ftypes.h"

namespace kv {

using Steinberg::int16;
using Steinberg::int32;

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

	/** Coefficients and state of every slot to zero (processor initialisation). */
	void clearAll ();
	/** State of every slot to zero, coefficients kept (activation). */
	void clearState ();

	/** Maps the normalized values to band settings, designs every slot whose gain is not 0 dB
	    and computes the level target. Values outside 0..1 are mapped as the nearest end of the
	    range and NaN as the parameter's default; params itself is left as it is. Never touches
	    the filter state. */
	void updateCoefficients (const PlugParams& params, double sampleRate);

	/** True when the block processing runs this slot: gain not 0 dB and band switched on. */
	bool isSlotActive (int slot) const
	{
		return isNonZeroGain (slotGain[slot]) && slotEnabled[slot] != 0;
	}

	BiquadCoefficients coefficients (int32 slot) const;
	void setCoefficients (int32 slot, const BiquadCoefficients& set);

	/** Filters count samples in place with the slot's coefficients and advances its state. */
	void runBandSlot (int32 slot, int32 count, double* samples);

	/** Second-order peaking section; gainDb is never 0. */
	void designPeaking (int32 slot, double gainDb, int16 centreHz, double bandwidthHz,
	                    double sampleRate);
	/** First-order shelves; gainDb is never 0, frequencyHz is the untruncated band frequency. */
	void designLowShelf (int32 slot, double gainDb, double frequencyHz, double sampleRate);
	void designHighShelf (int32 slot, double gainDb, double frequencyHz, double sampleRate);

	/** The shelf both shelving designs transform, for a gain and the cosine of the prototype
	    frequency (20 Hz below the Nyquist frequency). */
	static ShelfPrototype shelfPrototype (double gainDb, double cosTheta);
};

} // namespace kv
