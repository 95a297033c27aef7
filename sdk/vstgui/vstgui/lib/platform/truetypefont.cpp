/*
 * Loads TrueType files from the resource folder into stb_truetype and turns text into pixels.
 * forDesc finds and caches one font per file path. measure sums scaled advances and kerning. draw
 * walks the same pen positions, rasterises each glyph at one of four horizontal subpixel offsets
 * and blends its coverage into the buffer inside the clip. Rasterised glyphs are cached per font,
 * keyed by scale, glyph index and subpixel step.
 */
#include "vstgui/lib/platform/truetypefont.h"

#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/platform/fileio.h"
#include "vstgui/lib/vstguiinit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace VSTGUI {
namespace {

// 32 << 20 bytes is 32 MiB, the limit handed to readFile for one font file.
constexpr size_t kMaxFontFileBytes = 32u << 20;
// Glyphs are placed at quarter-pixel steps; the cache is dropped when it grows past this count.
constexpr int kSubpixelSteps = 4;
constexpr size_t kMaxCachedGlyphs = 4096;
constexpr CCoord kMaxFontSize = 512.;

} // namespace

struct TrueTypeFont::Impl
{
	std::vector<uint8_t> data;
	stbtt_fontinfo info {};
	int ascent {0};
	int descent {0};

	float scaleFor (CCoord size) const
	{
		// Sizes are clamped to 0..512 pixels, so a negative size gives a zero scale, which draw
		// treats as nothing to draw.
		return stbtt_ScaleForMappingEmToPixels (&info, static_cast<float> (std::clamp (size, 0., kMaxFontSize)));
	}
};

TrueTypeFont::TrueTypeFont () : impl (std::make_unique<Impl> ()) {}
TrueTypeFont::~TrueTypeFont () = default;

std::shared_ptr<TrueTypeFont> TrueTypeFont::fromFile (const std::string& utf8Path)
{
	auto bytes = readFile (utf8Path, kMaxFontFileBytes);
	if (!bytes)
		return nullptr;
	std::shared_ptr<TrueTypeFont> font (new TrueTypeFont);
	// The bytes move into the font before stb_truetype is initialised, since stbtt_fontinfo keeps
	// pointing into that buffer for the font's whole life.
	font->impl->data = std::move (*bytes);
	const auto* data = font->impl->data.data ();
	const int offset = stbtt_GetFontOffsetForIndex (data, 0);
	if (offset < 0 || stbtt_InitFont (&font->impl->info, data, offset) == 0)
		return nullptr;
	int lineGap = 0;
	stbtt_GetFontVMetrics (&font->impl->info, &font->impl->ascent, &font->impl->descent, &lineGap);
	return font;
}

std::string TrueTypeFont::fileNameFor (const std::string& fontName, int32_t style)
{
	const std::string suffix = ".ttf";
	// A name that already ends in ".ttf" is taken as the file itself and its style is ignored;
	// otherwise "Sans Serif" in bold becomes "SansSerif-Bold.ttf".
	if (fontName.size () > suffix.size () &&
	    fontName.compare (fontName.size () - suffix.size (), suffix.size (), suffix) == 0)
		return fontName;
	std::string file;
	for (char c : fontName)
		if (c != ' ')
			file += c;
	if (style & kBoldFace)
		file += "-Bold";
	return file + suffix;
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::forDesc (const CFontDesc& desc)
{
	// Keyed by full path, so a changed resource folder finds its own files; failures are kept too.
	static std::map<std::string, std::shared_ptr<TrueTypeFont>> cache;
	auto load = [] (const std::string& fileName) {
		const std::string path = getPlatformFactory ().getResourceBasePath () + fileName;
		auto it = cache.find (path);
		if (it == cache.end ())
			it = cache.emplace (path, fromFile (path)).first;
		return it->second;
	};
	if (auto font = load (fileNameFor (desc.getName (), desc.getStyle ())))
		return font;
	if (auto font = load (fileNameFor (desc.getName (), kNormalFace)))
		return font;
	return load (fileNameFor (CFontDesc::kDefaultFontName, kNormalFace));
}

CCoord TrueTypeFont::ascent (CCoord size) const
{
	return impl->ascent * impl->scaleFor (size);
}

CCoord TrueTypeFont::descent (CCoord size) const
{
	// stb_truetype reports descent as a negative number of font units; the sign flip makes it a
	// positive depth.
	return -impl->descent * impl->scaleFor (size);
}

CCoord TrueTypeFont::measure (const std::u32string& text, CCoord size) const
{
	const float scale = impl->scaleFor (size);
	CCoord width = 0.;
	int previous = 0;
	for (char32_t cp : text)
	{
		const int index = stbtt_FindGlyphIndex (&impl->info, static_cast<int> (cp));
		if (previous)
			width += scale * stbtt_GetGlyphKernAdvance (&impl->info, previous, index);
		int advance = 0;
		int bearing = 0;
		stbtt_GetGlyphHMetrics (&impl->info, index, &advance, &bearing);
		width += scale * advance;
		previous = index;
	}
	return width;
}

const TrueTypeFont::Glyph& TrueTypeFont::glyph (int glyphIndex, float scale, int subpixel) const
{
	uint32_t scaleBits = 0;
	static_assert (sizeof (scaleBits) == sizeof (scale));
	std::memcpy (&scaleBits, &scale, sizeof (scale));
	// The scale's bits fill the top 32 bits, and the glyph index, masked to 24 bits, sits above
	// the 4 low bits that hold the subpixel step 0..3; glyph 65 at step 2 gives low bits 65 << 4 |
	// 2 = 1042.
	const uint64_t key = (uint64_t (scaleBits) << 32) | (uint64_t (glyphIndex & 0xFFFFFF) << 4) |
	                     uint64_t (subpixel);
	auto it = glyphs.find (key);
	if (it != glyphs.end ())
		return it->second;
	if (glyphs.size () >= kMaxCachedGlyphs)
		glyphs.clear ();
	Glyph g;
	const float shift = static_cast<float> (subpixel) / kSubpixelSteps;
	int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	stbtt_GetGlyphBitmapBoxSubpixel (&impl->info, glyphIndex, scale, scale, shift, 0.f, &x0, &y0, &x1, &y1);
	g.left = x0;
	g.top = y0;
	g.width = std::max (0, x1 - x0);
	g.height = std::max (0, y1 - y0);
	g.coverage.resize (static_cast<size_t> (g.width) * static_cast<size_t> (g.height));
	if (!g.coverage.empty ())
		stbtt_MakeGlyphBitmapSubpixel (&impl->info, g.coverage.data (), g.width, g.height, g.width,
		                               scale, scale, shift, 0.f, glyphIndex);
	return glyphs.emplace (key, std::move (g)).first->second;
}

void TrueTypeFont::draw (PixelBuffer& target, const CRect& clip, CCoord x, CCoord baseline,
                         const std::u32string& text, CCoord size, const CColor& color) const
{
	const float scale = impl->scaleFor (size);
	if (scale <= 0.f)
		return;
	// Only whole pixels inside the clip are touched, further limited to the buffer: a clip from
	// 2.3 to 7.8 covers columns 3 to 6.
	const int clipLeft = std::max (0, static_cast<int> (std::ceil (clip.left)));
	const int clipTop = std::max (0, static_cast<int> (std::ceil (clip.top)));
	const int clipRight = std::min (target.getWidth (), static_cast<int> (std::floor (clip.right)));
	const int clipBottom = std::min (target.getHeight (), static_cast<int> (std::floor (clip.bottom)));
	const int baseRow = static_cast<int> (std::lround (baseline));
	CCoord penX = x;
	int previous = 0;
	for (char32_t cp : text)
	{
		// Glyphs only move right: past the clip (with room for a negative kerning) nothing shows.
		if (penX > clip.right + size)
			break;
		const int index = stbtt_FindGlyphIndex (&impl->info, static_cast<int> (cp));
		if (previous)
			penX += scale * stbtt_GetGlyphKernAdvance (&impl->info, previous, index);
		const CCoord whole = std::floor (penX);
		// The fraction of the pen position picks a quarter-pixel step: penX 10.6 gives column 10
		// and step 2, rasterised shifted by 0.5 pixel.
		const int subpixel = std::min (kSubpixelSteps - 1,
		                               static_cast<int> ((penX - whole) * kSubpixelSteps));
		const Glyph& g = glyph (index, scale, subpixel);
		const int originX = static_cast<int> (whole) + g.left;
		const int originY = baseRow + g.top;
		for (int gy = 0; gy < g.height; ++gy)
		{
			const int py = originY + gy;
			if (py < clipTop || py >= clipBottom)
				continue;
			uint32_t* row = target.row (py);
			for (int gx = 0; gx < g.width; ++gx)
			{
				const int px = originX + gx;
				if (px < clipLeft || px >= clipRight)
					continue;
				const uint8_t cover = g.coverage[static_cast<size_t> (gy) * g.width + gx];
				if (cover)
					PixelBuffer::blend (row[px], color, cover / 255.f);
			}
		}
		int advance = 0;
		int bearing = 0;
		// The pen advances by the glyph's advance times scale after the same kerning as in
		// measure, so the drawn width matches the measured width unless the loop stops early.
		stbtt_GetGlyphHMetrics (&impl->info, index, &advance, &bearing);
		penX += scale * advance;
		previous = index;
	}
}

} // namespace VSTGUI
