// Drawing into a pixel buffer: anti-aliased shapes, text and images, in view coordinates that
// an offset and a scale map to pixels, limited to a clip rectangle. At a scale above 1 every
// position, size, line width, radius and font size grows with it, so edges stay sharp.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/crect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {

enum CDrawStyle
{
	kDrawStroked = 0,
	kDrawFilled,
	kDrawFilledAndStroked,
};

enum CHoriTxtAlign
{
	kLeftText = 0,
	kCenterText,
	kRightText,
};

class CDrawContext
{
public:
	/** Draws at scale pixels per unit (a positive, finite number), into the pixels of area
	    only; the whole buffer when area is empty. pixelOrigin (whole pixels) is where the
	    target's first pixel lies in the picture that the offset and the scale map to, for a
	    target that holds a part of a larger picture (a cached layer): it draws what the larger
	    picture would hold there. */
	explicit CDrawContext (PixelBuffer& target, double scale = 1., const CRect& pixelArea = {},
	                       const CPoint& pixelOrigin = {});

	PixelBuffer& getTarget () { return target; }
	double getScaleFactor () const { return scale; }

	/** Where the local origin lies, in units (pixels at scale 1). */
	void setOffset (const CPoint& offset) { state.offset = offset; }
	const CPoint& getOffset () const { return state.offset; }
	/** Sets the clip rectangle in local coordinates; it never reaches past the drawable area. */
	void setClipRect (const CRect& clip);
	CRect getClipRect () const;

	void saveGlobalState () { saved.push_back (state); }
	void restoreGlobalState ();

	void setFillColor (const CColor& color) { state.fillColor = color; }
	void setFrameColor (const CColor& color) { state.frameColor = color; }
	void setFontColor (const CColor& color) { state.fontColor = color; }
	void setLineWidth (CCoord width) { state.lineWidth = width; }
	void setFont (const CFontDesc& font) { state.font = font; }
	const CColor& getFillColor () const { return state.fillColor; }
	const CColor& getFrameColor () const { return state.frameColor; }
	const CColor& getFontColor () const { return state.fontColor; }
	CCoord getLineWidth () const { return state.lineWidth; }
	const CFontDesc& getFont () const { return state.font; }

	// Strokes lie inside the shape's rectangle; lines and arcs have round ends.
	void drawRect (const CRect& rect, CDrawStyle style = kDrawStroked);
	void drawRoundRect (const CRect& rect, CCoord radius, CDrawStyle style = kDrawStroked);
	void drawEllipse (const CRect& rect, CDrawStyle style = kDrawStroked);
	/** Angles in degrees, clockwise from three o'clock; filled arcs are pie slices. */
	void drawArc (const CRect& rect, double startAngle, double endAngle, CDrawStyle style = kDrawStroked);
	void drawLine (const CPoint& from, const CPoint& to);
	/** Fills count columns of the width side by side from left, column i from tops[i] to
	    bottoms[i], in the fill colour: the pixels drawRect would give each, made faster for
	    columns on whole pixels (a filled area under a curve). */
	void fillColumns (CCoord left, CCoord width, const CCoord* tops, const CCoord* bottoms, size_t count);

	/** UTF-8 text, centred vertically in the rectangle and clipped to it. */
	void drawString (const std::string& utf8Text, const CRect& rect, CHoriTxtAlign align = kCenterText);
	CCoord getStringWidth (const std::string& utf8Text);
	/** The text as it fits the width in the present font: whole, or cut between letters with
	    "…" after the last one that fits. */
	std::string fitString (const std::string& utf8Text, CCoord width);

	/** Copies the pixels of source as they are, its first pixel at the target's pixel at
	    (whole pixels), within the clip: a layer drawn earlier at this scale. */
	void drawPixels (const PixelBuffer& source, const CPoint& at);

	/** Copies the bitmap from its offset into the rectangle, one bitmap pixel per unit (filtered
	    at scales other than 1), faded by alpha. */
	void drawBitmap (const CBitmap& bitmap, const CRect& rect, const CPoint& offset = {}, float alpha = 1.f);

private:
	struct State
	{
		CPoint offset;
		CRect clip;
		CColor fillColor {kWhiteCColor};
		CColor frameColor {kBlackCColor};
		CColor fontColor {kBlackCColor};
		CCoord lineWidth {1.};
		CFontDesc font;
	};

	CRect toPixels (const CRect& local) const;
	CPoint toPixels (const CPoint& local) const;
	double lineWidthInPixels () const;
	template <typename SignedDistance>
	void fillShape (const CRect& pixelBounds, const CColor& color, SignedDistance distance);
	void fillAlignedRect (const CRect& pixelRect, const CColor& color);
	/** The pixels of one column from top to bottom (rows) and x0 to x1, covered whole. */
	struct WholeRows
	{
		int top;
		int bottom;
		int x0;
		int x1;
	};
	/** Lays the colour over columns' whole pixels, which no two columns share, row by row. */
	void fillWholeRows (const std::vector<WholeRows>& columns, const CColor& color);
	/** Lays the colour over a run of pixels of one row at one coverage, as PixelBuffer::blend
	    does pixel by pixel; tabled: the run belongs to a fill large enough for a table. */
	void blendRun (uint32_t* first, size_t count, const CColor& color, double coverage, bool tabled);
	// Making a table costs about as much as blending this many pixels.
	static constexpr int kTableCost = 256;

	PixelBuffer& target;
	double scale;
	CPoint origin;
	// The pixels this context may touch; every clip lies inside.
	CRect drawable;
	State state;
	std::vector<State> saved;
	// What blending a colour at a coverage makes of each level of an opaque pixel's channels
	// (the last one asked for is kept).
	struct BlendTable
	{
		bool valid {false};
		uint32_t color {0};
		float coverage {0.f};
		uint32_t alpha {0};
		uint8_t red[256] {};
		uint8_t green[256] {};
		uint8_t blue[256] {};

		void apply (uint32_t& pixel, const CColor& source) const
		{
			const uint32_t p = pixel;
			if ((p >> 24) == 0xFF)
				pixel = alpha | (uint32_t (red[(p >> 16) & 0xFF]) << 16) | (uint32_t (green[(p >> 8) & 0xFF]) << 8) |
				        blue[p & 0xFF];
			else
				PixelBuffer::blend (pixel, source, coverage);
		}
	};
	bool tableHolds (const CColor& color, float coverage) const;
	const BlendTable& tableFor (const CColor& color, float coverage);
	BlendTable overOpaque;
};

} // namespace VSTGUI
