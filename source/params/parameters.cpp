#include "params/parameters.h"

namespace kv {
namespace {

constexpr int kCanAutomate = 1;       // ParameterInfo::kCanAutomate
constexpr int kIsBypass = 1 << 16;    // ParameterInfo::kIsBypass

constexpr ParamSpec toggle (ParamID id, const char16_t* title, int flags = kCanAutomate)
{
	return {id, title, u"", ParamKind::toggle, 0.0, 1.0, 0.0, 1, flags, 0};
}

constexpr ParamSpec linear (ParamID id, const char16_t* title, const char16_t* units, double min,
                            double max, double def, int precision)
{
	return {id, title, units, ParamKind::linear, min, max, def, 0, kCanAutomate, precision};
}

constexpr ParamSpec exponential (ParamID id, const char16_t* title, const char16_t* units,
                                 double min, double max, double def, int precision)
{
	return {id, title, units, ParamKind::exponential, min, max, def, 0, kCanAutomate, precision};
}

constexpr ParamSpec gainOf (int band, const char16_t* title)
{
	return linear (ParamIds::gain (band), title, u"dB", -16.0, 16.0, 0.0, 1);
}

constexpr ParamSpec midFrequencyOf (int band, const char16_t* title)
{
	return exponential (ParamIds::frequency (band), title, u"Hz", 40.0, 16000.0, 800.0, 0);
}

constexpr ParamSpec qOf (int band, const char16_t* title)
{
	return exponential (ParamIds::q (band), title, u"", 1.0, 10.0, 3.2, 2);
}

constexpr std::array<ParamSpec, kNumParameters> kTable {{
    toggle (ParamIds::kBypass, u"Bypass", kCanAutomate | kIsBypass),
    linear (ParamIds::kLevel, u"Level", u"dB", -36.0, 12.0, 0.0, 1),
    linear (ParamIds::kRange, u"Range", u"%", 0.0, 100.0, 100.0, 0),

    gainOf (0, u"Gain_LF"),
    exponential (ParamIds::frequency (0), u"Freq_LF", u"Hz", 20.0, 2000.0, 200.0, 0),
    toggle (ParamIds::enabled (0), u"ChanStatus_LF"),

    gainOf (1, u"Gain_MF1"),
    midFrequencyOf (1, u"Freq_MF1"),
    qOf (1, u"Q_MF1"),
    toggle (ParamIds::enabled (1), u"ChanStatus_MF1"),

    gainOf (2, u"Gain_MF2"),
    midFrequencyOf (2, u"Freq_MF2"),
    qOf (2, u"Q_MF2"),
    toggle (ParamIds::enabled (2), u"ChanStatus_MF2"),

    gainOf (3, u"Gain_MF3"),
    midFrequencyOf (3, u"Freq_MF3"),
    qOf (3, u"Q_MF3"),
    toggle (ParamIds::enabled (3), u"ChanStatus_MF3"),

    gainOf (4, u"Gain_MF4"),
    midFrequencyOf (4, u"Freq_MF4"),
    qOf (4, u"Q_MF4"),
    toggle (ParamIds::enabled (4), u"ChanStatus_MF4"),

    gainOf (5, u"Gain_HF"),
    exponential (ParamIds::frequency (5), u"Freq_HF", u"Hz", 500.0, 18000.0, 3000.0, 0),
    toggle (ParamIds::enabled (5), u"ChanStatus_HF"),
}};

} // namespace

const std::array<ParamSpec, kNumParameters>& parameterTable ()
{
	return kTable;
}

const ParamSpec* findParameter (ParamID id)
{
	for (const auto& entry : kTable)
		if (entry.id == id)
			return &entry;
	return nullptr;
}

bool storeParameterValue (PlugParams& record, ParamID id, double normalized)
{
	if (!findParameter (id))
		return false;
	if (id == ParamIds::kBypass)
		record.bypass = isSwitchOn (normalized);
	else if (id == ParamIds::kLevel)
		record.level = normalized;
	else if (id == ParamIds::kRange)
		record.range = normalized;
	else
	{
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

} // namespace kv
