// A font by name, size and style. Font files are found in the resource folder by name:
// "DejaVu Sans" is DejaVuSans.ttf, its bold style DejaVuSans-Bold.ttf.
#pragma once

#include "vstgui/lib/vstguifwd.h"

#include <cstdint>
#include <string>

namespace VSTGUI {

enum CTxtFace : int32_t
{
	kNormalFace = 0,
	kBoldFace = 1 << 1,
	kItalicFace = 1 << 2,
};

class CFontDesc
{
public:
	static constexpr const char* kDefaultFontName = "DejaVu Sans";

	CFontDesc (const std::string& name = kDefaultFontName, CCoord size = 12., int32_t style = kNormalFace)
	: name (name), size (size), style (style)
	{
	}

	const std::string& getName () const { return name; }
	CCoord getSize () const { return size; }
	int32_t getStyle () const { return style; }
	void setName (const std::string& newName) { name = newName; }
	void setSize (CCoord newSize) { size = newSize; }
	void setStyle (int32_t newStyle) { style = newStyle; }

	bool operator== (const CFontDesc& o) const
	{
		return name == o.name && size == o.size && style == o.style;
	}
	bool operator!= (const CFontDesc& o) const { return !(*this == o); }

private:
	std::string name;
	CCoord size;
	int32_t style;
};

/** The toolkit's stock fonts, by the names that descriptions use for them ("~ NormalFont"). */
const CFontDesc* findStockFont (const std::string& name);

} // namespace VSTGUI
