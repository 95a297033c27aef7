// kv QUILL's bands as the parameter titles name them, for the options that name a band.
#pragma once

#include <iterator>
#include <optional>
#include <string>

namespace kvhost {

/** The bands in their order: LF, MF1 to MF4, HF. */
constexpr const char* kBandNames[] = {"LF", "MF1", "MF2", "MF3", "MF4", "HF"};
constexpr const char* kBandNameList = "LF, MF1, MF2, MF3, MF4 or HF";

/** The index of the band with this name, none for another name. */
inline std::optional<int> bandByName (const std::string& name)
{
	for (int band = 0; band < int (std::size (kBandNames)); ++band)
		if (name == kBandNames[band])
			return band;
	return std::nullopt;
}

} // namespace kvhost
