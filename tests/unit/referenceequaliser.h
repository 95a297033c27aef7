// A straightforward model of the equaliser for comparison with the shipped processor: each
// active band runs over the whole block, channel by channel, with the plain recursion, then the
// smoothed level is applied. Coefficient sets come from the engine's designs (tested on their
// own); everything else is written out here.
#pragma once

#include "engine/eqengine.h"

#include <cmath>
#include <vector>

namespace kvtest {

class ReferenceEqualiser
{
public:
	explicit ReferenceEqualiser (double sampleRate) : sampleRate (sampleRate)
	{
		pole = std::exp ((1000.0 / 50.0) * (-2.2 / sampleRate));
		complement = 1.0 - pole;
		designs.updateCoefficients (params, sampleRate);
		level = designs.levelTarget;
	}

	kv::PlugParams params;

	void parametersChanged () { designs.updateCoefficients (params, sampleRate); }

	/** Processes one block in place; bypass copies. */
	void process (std::vector<double>& left, std::vector<double>& right)
	{
		if (params.bypass)
			return;
		for (int channel = 0; channel < 2; ++channel)
		{
			auto& samples = channel == 0 ? left : right;
			for (int band = 0; band < kv::kNumBands; ++band)
			{
				const int slot = band + channel * kv::kNumBands;
				const double gain = designs.slotGain[slot];
				if ((gain < 0.0 || gain > 0.0) && designs.slotEnabled[slot])
					runSection (slot, samples);
			}
		}
		for (size_t i = 0; i < left.size (); ++i)
		{
			level = designs.levelTarget * complement + level * pole;
			left[i] = level * left[i];
			right[i] = level * right[i];
		}
	}

	/** True when a band that runs holds a state word above 1e-6 in absolute value: a block a
	    host flags silent is then processed as zeros rather than skipped. */
	bool rings () const
	{
		if (params.bypass)
			return false;
		for (int slot = 0; slot < kv::kNumSlots; ++slot)
		{
			const double gain = designs.slotGain[slot];
			if ((gain < 0.0 || gain > 0.0) && designs.slotEnabled[slot] &&
			    (std::fabs (w1[slot]) > 1e-6 || std::fabs (w2[slot]) > 1e-6))
				return true;
		}
		return false;
	}

private:
	void runSection (int slot, std::vector<double>& samples)
	{
		const double b0 = designs.slotB0[slot], b1 = designs.slotB1[slot], b2 = designs.slotB2[slot];
		const double a1 = designs.slotA1[slot], a2 = designs.slotA2[slot];
		for (double& x : samples)
		{
			const double w = (x + 1e-18) - (a2 * w2[slot] + a1 * w1[slot]);
			const double y = (b0 * w + b1 * w1[slot]) + b2 * w2[slot];
			x = y;
			w2[slot] = w1[slot];
			w1[slot] = w;
		}
	}

	double sampleRate;
	kv::EqEngine designs;
	double w1[kv::kNumSlots] = {};
	double w2[kv::kNumSlots] = {};
	double pole = 0.0;
	double complement = 0.0;
	double level = 0.0;
};

} // namespace kvtest
