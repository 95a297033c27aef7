/*
 * Builds the table of every parameter in registration order and maps identifiers to PlugParams
 * fields both ways. Small constexpr helpers fill a ParamSpec for each kind, and kTable lists
 * Bypass, Level and Range, then six bands; the first and last bands have no Q. findParameter
 * searches that table. storeParameterValue and parameterValue both use it as a gate, then decode
 * the band and field from the identifier by stride arithmetic.
 */
#include "params/parameters.h"

#include "engine/parameterranges.h"

namespace kv {
namespace {

constexpr int kCanAutomate = 1;       // ParameterInfo::kCanAutomate
constexpr int kIsBypass = 1 << 16;    // ParameterInfo::kIsBypass

constexpr ParamSpec toggle (ParamID id, const char16_t* title, double def, int flags = kCanAutomate)
{
	// The range is 0 to 1 with one step, so the default is already the normalized value.
	return {id, title, u"", ParamKind::toggle, 0.0, 1.0, def, 1, flags, 0};
}

// A band plays from the start, so a host that builds its controls from the declared defaults
// shows it on, and its "reset to default" gives the sound of a fresh instance.
constexpr ParamSpec bandSwitchOf (int band, const char16_t* title)
{
	return toggle (ParamIds::enabled (band), title, 1.0);
}

constexpr ParamSpec linear (ParamID id, const char16_t* title, const char16_t* units,
                            const LinearRange& range, double def, int precision)
{
	// A step count of 0 makes the range continuous; only toggles are stepped.
	return {id, title, units, ParamKind::linear, range.min, range.max, def, 0, kCanAutomate, precision};
}

constexpr ParamSpec exponential (ParamID id, const char16_t* title, const char16_t* units,
                                 const ExponentialRange& range, double def, int precision)
{
	return {id, title, units, ParamKind::exponential, range.min, range.max, def, 0, kCanAutomate,
	        precision};
}

constexpr ParamSpec gainOf (int band, const char16_t* title)
{
	return linear (ParamIds::gain (band), title, u"dB", kBandGainRangeDb, 0.0, 1);
}

constexpr ParamSpec frequencyOf (int band, const char16_t* title, double def)
{
	return exponential (ParamIds::frequency (band), title, u"Hz", bandFrequencyRange (band), def, 0);
}

constexpr ParamSpec qOf (int band, const char16_t* title)
{
	// Every peaking band shares one Q range and the default 3.2, shown with two decimals.
	return exponential (ParamIds::q (band), title, u"", kQRange, 3.2, 2);
}

constexpr std::array<ParamSpec, kNumParameters> kTable {{
    toggle (ParamIds::kBypass, u"Bypass", 0.0, kCanAutomate | kIsBypass),
    linear (ParamIds::kLevel, u"Level", u"dB", kLevelRangeDb, 0.0, 1),
    linear (ParamIds::kRange, u"Range", u"%", kRangeScalePercent, 100.0, 0),

    gainOf (0, u"Gain_LF"),
    frequencyOf (0, u"Freq_LF", 200.0),
    bandSwitchOf (0, u"ChanStatus_LF"),

    gainOf (1, u"Gain_MF1"),
    frequencyOf (1, u"Freq_MF1", 800.0),
    qOf (1, u"Q_MF1"),
    bandSwitchOf (1, u"ChanStatus_MF1"),

    gainOf (2, u"Gain_MF2"),
    frequencyOf (2, u"Freq_MF2", 800.0),
    qOf (2, u"Q_MF2"),
    bandSwitchOf (2, u"ChanStatus_MF2"),

    gainOf (3, u"Gain_MF3"),
    frequencyOf (3, u"Freq_MF3", 800.0),
    qOf (3, u"Q_MF3"),
    bandSwitchOf (3, u"ChanStatus_MF3"),

    gainOf (4, u"Gain_MF4"),
    frequencyOf (4, u"Freq_MF4", 800.0),
    qOf (4, u"Q_MF4"),
    bandSwitchOf (4, u"ChanStatus_MF4"),

    gainOf (5, u"Gain_HF"),
    frequencyOf (5, u"Freq_HF", 3000.0),
    bandSwitchOf (5, u"ChanStatus_HF"),
}};

} // namespace

const std::array<ParamSpec, kNumParameters>& parameterTable ()
{
	return kTable;
}

const ParamSpec* findParameter (ParamID id)
{
	// This is a linear scan with no allocation, so the audio-thread caller can use it.
	for (const auto& entry : kTable)
		if (entry.id == id)
			return &entry;
	return nullptr;
}

bool storeParameterValue (PlugParams& record, ParamID id, double normalized)
{
	// This gate also keeps the band index in range, and it rejects 5 and 25, the Q slots of the
	// bands without Q.
	if (!findParameter (id))
		return false;
	// Level, Range and the band values are kept normalized; only switches become booleans.
	if (id == ParamIds::kBypass)
		record.bypass = isSwitchOn (normalized);
	else if (id == ParamIds::kLevel)
		record.level = normalized;
	else if (id == ParamIds::kRange)
		record.range = normalized;
	else
	{
		// Example: identifier 14 gives band (14 - 3) / 4 = 2 and field (14 - 3) % 4 = 3, so it is
		// band 2's switch.
		BandParams& band = record.bands[(id - ParamIds::kBandBase) / ParamIds::kBandStride];
		switch ((id - ParamIds::kBandBase) % ParamIds::kBandStride)
		{
			case 0: band.gain = normalized; break;
			case 1: band.frequency = normalized; break;
			case 2: band.q = normalized; break;
			default: band.enabled = isSwitchOn (normalized); break;
		}
	}
	return true;
}

double parameterValue (const PlugParams& record, ParamID id)
{
	if (!findParameter (id))
		return 0.0;
	if (id == ParamIds::kBypass)
		return record.bypass ? 1.0 : 0.0;
	if (id == ParamIds::kLevel)
		return record.level;
	if (id == ParamIds::kRange)
		return record.range;
	const BandParams& band = record.bands[(id - ParamIds::kBandBase) / ParamIds::kBandStride];
	switch ((id - ParamIds::kBandBase) % ParamIds::kBandStride)
	{
		case 0: return band.gain;
		case 1: return band.frequency;
		case 2: return band.q;
		// A switch stored as 0.7 reads back as 1.0, so a store and read round trip may not return
		// the same number.
		default: return band.enabled ? 1.0 : 0.0;
	}
}

} // namespace kv
