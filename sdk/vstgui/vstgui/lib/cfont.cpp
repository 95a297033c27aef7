/*
 * Looks up the toolkit's stock font descriptions by their tilde-prefixed names. All of them use
 * the default family and differ only in size.
 */
#include "vstgui/lib/cfont.h"

#include <array>
#include <utility>

namespace VSTGUI {

const CFontDesc* findStockFont (const std::string& name)
{
	// A function-local static table is built on the first call, so the pointers returned stay
	// valid for the rest of the program.
	static const std::array<std::pair<const char*, CFontDesc>, 8> stock {{
	    {"~ SystemFont", CFontDesc (CFontDesc::kDefaultFontName, 12.)},
	    {"~ NormalFontVeryBig", CFontDesc (CFontDesc::kDefaultFontName, 18.)},
	    {"~ NormalFontBig", CFontDesc (CFontDesc::kDefaultFontName, 14.)},
	    {"~ NormalFont", CFontDesc (CFontDesc::kDefaultFontName, 12.)},
	    {"~ NormalFontSmall", CFontDesc (CFontDesc::kDefaultFontName, 11.)},
	    {"~ NormalFontSmaller", CFontDesc (CFontDesc::kDefaultFontName, 10.)},
	    {"~ NormalFontVerySmall", CFontDesc (CFontDesc::kDefaultFontName, 9.)},
	    {"~ SymbolFont", CFontDesc (CFontDesc::kDefaultFontName, 12.)},
	}};
	for (const auto& entry : stock)
		if (name == entry.first)
			return &entry.second;
	// A name that is not in the table gives null, not a fallback font.
	return nullptr;
}

} // namespace VSTGUI
