// TrueType text through stb_truetype: measuring and anti-aliased drawing into a pixel buffer.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/crect.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace VSTGUI {

class PixelBuffer;

class TrueTypeFont
{
public:
	/** The font file for a description, found in the resource folder and loaded once; falls back
	    to the regular style, then to the default font; null when none of them can be read. */
	static std::shared_ptr<TrueTypeFont> forDesc (const CFontDesc& desc);
	/** Loads a font file; null when it is missing or not a usable TrueType font. */
	static std::shared_ptr<TrueTypeFont> fromFile (const std::string& utf8Path);
	/** The file name of a font: the name without spaces, "-Bold" for the bold style, ".ttf". */
	static std::string fileNameFor (const std::string& fontName, int32_t style);

	~TrueTypeFont ();

	/** Height above and depth below the baseline (both positive) for a font size in pixels. */
	CCoord ascent (CCoord size) const;
	CCoord descent (CCoord size) const;
	CCoord measure (const std::u32string& text, CCoord size) const;
	/** Draws the text with its baseline starting at (x, baseline), in pixels, inside clip. */
	void draw (PixelBuffer& target, const CRect& clip, CCoord x, CCoord baseline,
	           const std::u32string& text, CCoord size, const CColor& color) const;

private:
	struct Glyph
	{
		int left {0};
		int top {0};
		int width {0};
		int height {0};
		std::vector<uint8_t> coverage;
	};
	struct Impl;

	TrueTypeFont ();
	const Glyph& glyph (int glyphIndex, float scale, int subpixel) const;

	std::unique_ptr<Impl> impl;
	mutable std::unordered_map<uint64_t, Glyph> glyphs;
};

} // namespace VSTGUI
