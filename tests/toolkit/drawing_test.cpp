// Drawing into pixels: shapes, clipping, text, images and PNG files.
#include "toolkit_test_support.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/platform/fileio.h"
#include "vstgui/lib/utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace VSTGUI;

// Each fresh buffer is filled with this value; a pixel still equal to it was not drawn on.
constexpr uint32_t kBackground = 0xFF000000;
constexpr CColor kInk {255, 255, 255, 255};
// kInk in the packed form that getPixel returns, so drawn pixels compare with EXPECT_EQ.
const uint32_t kInkPixel = PixelBuffer::pack (kInk);

// A drawing, one pixel it must cover fully with ink, and one pixel it must leave as background.
struct ShapeCase
{
	const char* name;
	std::function<void (CDrawContext&)> draw;
	CPoint inked;
	CPoint untouched;
};

void PrintTo (const ShapeCase& shape, std::ostream* os)
{
	*os << shape.name;
}

class ShapeTest : public testing::TestWithParam<ShapeCase>
{
};

TEST_P (ShapeTest, InksItsShapeAndLeavesTheRest)
{
	// Fill and frame colour are both ink, so filled and stroked cases share one setup.
	PixelBuffer pixels (64, 64, kBackground);
	CDrawContext context (pixels);
	context.setFillColor (kInk);
	context.setFrameColor (kInk);
	context.setLineWidth (2.);
	GetParam ().draw (context);
	const auto& p = GetParam ();
	EXPECT_EQ (pixels.getPixel (int (p.inked.x), int (p.inked.y)), kInkPixel);
	EXPECT_EQ (pixels.getPixel (int (p.untouched.x), int (p.untouched.y)), kBackground);
}

INSTANTIATE_TEST_SUITE_P (
    Shapes, ShapeTest,
    testing::Values (
        ShapeCase {"filled rect", [] (CDrawContext& c) { c.drawRect ({10, 10, 20, 20}, kDrawFilled); }, {10, 10}, {20, 20}},
        ShapeCase {"stroked rect keeps its inside", [] (CDrawContext& c) { c.drawRect ({10, 10, 30, 30}); }, {11, 20}, {20, 20}},
        ShapeCase {"filled ellipse spares the corners", [] (CDrawContext& c) { c.drawEllipse ({0, 0, 40, 40}, kDrawFilled); }, {20, 20}, {1, 1}},
        ShapeCase {"stroked ellipse is a ring", [] (CDrawContext& c) { c.drawEllipse ({0, 0, 40, 40}); }, {20, 1}, {20, 20}},
        ShapeCase {"round rect cuts its corners", [] (CDrawContext& c) { c.drawRoundRect ({0, 0, 40, 40}, 12., kDrawFilled); }, {20, 1}, {0, 0}},
        // Clockwise from three o'clock: 0 to 90 degrees is the lower right quarter.
        ShapeCase {"arc covers only its sweep", [] (CDrawContext& c) { c.drawArc ({0, 0, 40, 40}, 0., 90., kDrawStroked); }, {33, 33}, {6, 6}},
        ShapeCase {"pie covers only its sweep", [] (CDrawContext& c) { c.drawArc ({0, 0, 40, 40}, 0., 90., kDrawFilled); }, {28, 28}, {12, 12}},
        ShapeCase {"line", [] (CDrawContext& c) { c.drawLine ({5, 32}, {60, 32}); }, {30, 31}, {30, 40}},
        ShapeCase {"clip limits drawing", [] (CDrawContext& c) { c.setClipRect ({0, 0, 16, 64}); c.drawRect ({0, 0, 64, 64}, kDrawFilled); }, {15, 30}, {16, 30}},
        ShapeCase {"offset moves the origin", [] (CDrawContext& c) { c.setOffset ({30, 30}); c.drawRect ({0, 0, 4, 4}, kDrawFilled); }, {31, 31}, {1, 1}}));

// Worked: the rectangle's right edge at 4.5 covers half of pixel column 4 (4..5), so its red is
// about half of 255. Column 3 is fully inside and column 5 fully outside.
TEST (DrawContext, EdgesBetweenPixelsAreBlended)
{
	PixelBuffer pixels (8, 8, kBackground);
	CDrawContext context (pixels);
	context.setFillColor (kInk);
	context.drawRect ({2, 2, 4.5, 6}, kDrawFilled);
	const CColor half = PixelBuffer::unpack (pixels.getPixel (4, 3));
	EXPECT_NEAR (half.red, 128, 2);
	EXPECT_EQ (pixels.getPixel (3, 3), kInkPixel);
	EXPECT_EQ (pixels.getPixel (5, 3), kBackground);

	// A circle's rim is neither ink nor background somewhere: it is anti-aliased.
	PixelBuffer round (32, 32, kBackground);
	CDrawContext roundContext (round);
	roundContext.setFillColor (kInk);
	roundContext.drawEllipse ({3, 3, 29, 29}, kDrawFilled);
	// Counts pixels on row 8, which crosses the circle's rim, that are neither ink nor background;
	// at least two must be partly covered.
	int blended = 0;
	for (int x = 0; x < 32; ++x)
		if (round.getPixel (x, 8) != kInkPixel && round.getPixel (x, 8) != kBackground)
			++blended;
	EXPECT_GE (blended, 2);
}

TEST (DrawContext, TranslucentColoursMixWithTheBackground)
{
	PixelBuffer pixels (1, 1, kBackground);
	// White at alpha 128 over opaque black with full coverage mixes to red about 128. The result
	// stays opaque because the background was.
	PixelBuffer::blend (pixels.row (0)[0], CColor (255, 255, 255, 128), 1.f);
	const CColor mixed = PixelBuffer::unpack (pixels.getPixel (0, 0));
	EXPECT_NEAR (mixed.red, 128, 1);
	EXPECT_EQ (mixed.alpha, 255);
}

// Filled columns (the area under a curve) give the very pixels that one filled rectangle per
// column gives, whatever the scale, the clip and what lies beneath.
TEST (DrawContext, FilledColumnsAreTheirRectanglesPixelForPixel)
{
	// scale is device pixels per unit, width is each column's width in units, and an empty clip
	// means no clip is set.
	struct Case
	{
		const char* name;
		double scale;
		CCoord width;
		CColor color;
		CRect clip;
	};
	const Case cases[] = {
	    {"one pixel wide, translucent", 1., 1., {86, 140, 200, 96}, {}},
	    {"two pixels wide at 200 %", 2., 1., {86, 140, 200, 96}, {}},
	    {"one pixel wide at 200 %", 2., .5, {205, 210, 218, 150}, {}},
	    {"opaque", 1., 1., {40, 200, 90, 255}, {}},
	    {"between pixels at 150 %", 1.5, 1., {86, 140, 200, 96}, {}},
	    {"clipped", 2., .5, {86, 140, 200, 96}, {7, 5, 41, 27}},
	};
	constexpr int kSide = 48;
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.name);
		// Beneath: a few colours in runs, a grid line, and pixels that are not opaque.
		PixelBuffer beneath (int (kSide * c.scale), int (kSide * c.scale), 0xFF15171B);
		for (int y = 0; y < beneath.getHeight (); ++y)
			for (int x = 0; x < beneath.getWidth (); ++x)
				if (x % 17 == 3 || y % 13 == 5)
					beneath.row (y)[x] = 0xFF262A31 + uint32_t (x % 5);
				else if (x > beneath.getWidth () - 4)
					beneath.row (y)[x] = 0x80402010;
		// Columns start at x = 2 and stop before 46 in units: width 1 gives 44 columns, width 0.5
		// gives 88.
		const size_t count = size_t ((kSide - 4) / c.width);
		std::vector<CCoord> tops (count);
		std::vector<CCoord> bottoms (count);
		for (size_t i = 0; i < count; ++i)
		{
			// Slopes, steps and peaks, columns thinner than a pixel, and empty ones.
			tops[i] = 4. + 20. * (0.5 + 0.5 * std::sin (double (i) * 0.37)) + (i % 7 == 0 ? 0.25 : 0.);
			// Every 11th column has its bottom at its top and is empty (column 0 among them).
			// Every other 5th column is 0.6 tall, thinner than a pixel at scale 1. The rest run
			// down to 40, 39.5 or 39.
			bottoms[i] = i % 11 == 0 ? tops[i] : i % 5 == 0 ? tops[i] + 0.6 : 40. - double (i % 3) * 0.5;
		}
		// Both copies start from the same pixels, so any difference after drawing comes from the
		// two drawing paths alone.
		PixelBuffer byColumns = beneath;
		PixelBuffer byRectangles = beneath;
		CDrawContext columns (byColumns, c.scale);
		CDrawContext rectangles (byRectangles, c.scale);
		// Both contexts get the same clip and colour, so only fillColumns against drawRect
		// differs.
		for (CDrawContext* context : {&columns, &rectangles})
		{
			if (!c.clip.isEmpty ())
				context->setClipRect (c.clip);
			context->setFillColor (c.color);
		}
		columns.fillColumns (2., c.width, tops.data (), bottoms.data (), count);
		for (size_t i = 0; i < count; ++i)
			rectangles.drawRect ({2. + double (i) * c.width, tops[i], 2. + double (i + 1) * c.width, bottoms[i]},
			                     kDrawFilled);
		EXPECT_EQ (byColumns.data (), byRectangles.data ());
		// Guards against the equality above holding only because neither path drew anything.
		EXPECT_NE (byColumns.data (), beneath.data ());
	}
}

// Restoring brings back the full-buffer clip and the zero offset from before the save.
TEST (DrawContext, SavedStateComesBack)
{
	PixelBuffer pixels (16, 16, kBackground);
	CDrawContext context (pixels);
	context.saveGlobalState ();
	context.setClipRect ({0, 0, 2, 2});
	context.setOffset ({5, 5});
	context.restoreGlobalState ();
	EXPECT_EQ (context.getClipRect (), CRect (0, 0, 16, 16));
	EXPECT_EQ (context.getOffset (), CPoint ());
}

class TextTest : public testing::Test
{
protected:
	kvtest::FixtureResources resources;

	// A fresh 120 by 60 buffer with one string drawn in the given rectangle at 16 points.
	PixelBuffer drawText (const std::string& text, const CRect& rect, CHoriTxtAlign align)
	{
		PixelBuffer pixels (120, 60, kBackground);
		CDrawContext context (pixels);
		context.setFont (CFontDesc ("DejaVu Sans", 16.));
		context.setFontColor (kInk);
		context.drawString (text, rect, align);
		return pixels;
	}
	// The smallest rectangle holding every pixel that is not background. It starts inverted, so
	// when nothing is drawn it stays inverted and the tests' isEmpty check catches that.
	static CRect inkBounds (const PixelBuffer& pixels)
	{
		CRect bounds (1e9, 1e9, -1e9, -1e9);
		for (int y = 0; y < pixels.getHeight (); ++y)
			for (int x = 0; x < pixels.getWidth (); ++x)
				if (pixels.getPixel (x, y) != kBackground)
					bounds = CRect (std::min<CCoord> (bounds.left, x), std::min<CCoord> (bounds.top, y),
					                std::max<CCoord> (bounds.right, x + 1), std::max<CCoord> (bounds.bottom, y + 1));
		return bounds;
	}
};

TEST_F (TextTest, TextLeavesPixelsInsideItsRectangleOnly)
{
	// The rectangle is narrower than the text, so clipping has work to do.
	const CRect rect (10, 10, 60, 40);
	const PixelBuffer pixels = drawText ("Frequency 1000 Hz", rect, kLeftText);
	const CRect ink = inkBounds (pixels);
	ASSERT_FALSE (ink.isEmpty ());
	EXPECT_GE (ink.left, rect.left);
	EXPECT_GE (ink.top, rect.top);
	EXPECT_LE (ink.right, rect.right);
	EXPECT_LE (ink.bottom, rect.bottom);
}

TEST_F (TextTest, AlignmentPlacesTheText)
{
	const CRect rect (0, 0, 120, 60);
	const CRect left = inkBounds (drawText ("Q", rect, kLeftText));
	const CRect centre = inkBounds (drawText ("Q", rect, kCenterText));
	const CRect right = inkBounds (drawText ("Q", rect, kRightText));
	EXPECT_LT (left.right, centre.left);
	EXPECT_LT (centre.right, right.left);
	// The centred glyph's ink must lie within 2 pixels of the rectangle's middle across and within
	// 3 down.
	EXPECT_NEAR ((centre.left + centre.right) / 2., 60., 2.);
	EXPECT_NEAR ((centre.top + centre.bottom) / 2., 30., 3.);
}

TEST_F (TextTest, Utf8TextIsDrawnAndBrokenUtf8IsSurvived)
{
	// The first string is valid multi-byte UTF-8 and the second is broken UTF-8; each must still
	// leave ink in the buffer.
	EXPECT_FALSE (inkBounds (drawText ("\xC3\xA9\xE2\x82\xAC", {0, 0, 120, 60}, kCenterText)).isEmpty ());
	EXPECT_FALSE (inkBounds (drawText ("a\xC3\x28\xE2\x82\xFF\xF0", {0, 0, 120, 60}, kCenterText)).isEmpty ());
}

TEST_F (TextTest, TextTooWideIsCutBetweenLettersWithAnEllipsisThatFits)
{
	PixelBuffer pixels (10, 10, kBackground);
	CDrawContext context (pixels);
	context.setFont (CFontDesc ("DejaVu Sans", 16.));
	const std::string text = "Frequency \xC3\xA9\xC3\xA9\xC3\xA9 1000 Hz";
	// At its own measured width the text comes back unchanged, without an ellipsis.
	EXPECT_EQ (context.fitString (text, context.getStringWidth (text)), text);
	for (const CCoord width : {120., 60., 20.})
	{
		const std::string fitted = context.fitString (text, width);
		ASSERT_GE (fitted.size (), 3u);
		// The ellipsis is three bytes in UTF-8, so the last three bytes of the fitted string are
		// compared with it.
		EXPECT_EQ (fitted.substr (fitted.size () - 3), "\u2026") << width;
		EXPECT_LE (context.getStringWidth (fitted), width) << width;
		// The most letters that fit: one more would not.
		const std::u32string kept = decodeUTF8 (fitted.substr (0, fitted.size () - 3));
		// Re-encoding the kept characters must give the start of the original text, so the cut
		// keeps whole characters and never splits a multi-byte one.
		EXPECT_EQ (encodeUTF8 (kept), text.substr (0, encodeUTF8 (kept).size ())) << width;
		// One more is counted in code points, not bytes, so the longer candidate also ends on a
		// whole character.
		const std::u32string oneMore = decodeUTF8 (text).substr (0, kept.size () + 1);
		EXPECT_GT (context.getStringWidth (encodeUTF8 (oneMore) + "\u2026"), width) << width;
	}
}

TEST (Text, WithoutAFontFileNothingIsDrawn)
{
	// With no font file under this path, text is neither measured nor drawn.
	getPlatformFactory ().setResourceBasePath (KV_TOOLKIT_RESOURCES "no-such-folder/");
	PixelBuffer pixels (40, 20, kBackground);
	CDrawContext context (pixels);
	context.setFontColor (kInk);
	context.drawString ("text", {0, 0, 40, 20});
	EXPECT_EQ (context.getStringWidth ("text"), 0.);
	for (uint32_t p : pixels.data ())
		ASSERT_EQ (p, kBackground);
	// Resets the path, so later tests load their fonts again.
	getPlatformFactory ().setResourceBasePath ("");
}

TEST (Bitmap, DrawsFromItsOffset)
{
	// The image is 4 by 8; the two draws take its upper half and, through the source offset {0,
	// 4}, its lower half, which give different pixels.
	auto bitmap = CBitmap::load (KV_TOOLKIT_RESOURCES "switch.png");
	ASSERT_TRUE (bitmap);
	EXPECT_EQ (bitmap->getSize (), CPoint (4, 8));
	PixelBuffer pixels (10, 10, kBackground);
	CDrawContext context (pixels);
	context.drawBitmap (*bitmap, {0, 0, 4, 4});
	context.drawBitmap (*bitmap, {5, 0, 9, 4}, {0, 4});
	EXPECT_EQ (pixels.getPixel (1, 1), 0xFFFF0000u);
	EXPECT_EQ (pixels.getPixel (6, 1), 0xFF00FF00u);
	// Below the 4-row destination nothing is drawn.
	EXPECT_EQ (pixels.getPixel (1, 5), kBackground);
}

TEST (Bitmap, UnusableFilesGiveNoBitmap)
{
	EXPECT_FALSE (CBitmap::load (KV_TOOLKIT_RESOURCES "no-such-image.png"));
	EXPECT_FALSE (CBitmap::load (KV_TOOLKIT_RESOURCES "attributes.uidesc"));
	const uint8_t truncatedHeader[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
	// decodePNG reports an unusable file as a buffer of width 0.
	EXPECT_EQ (PixelBuffer::decodePNG (truncatedHeader, sizeof (truncatedHeader)).getWidth (), 0);
}

// One translucent pixel among opaque ones must come back unchanged from the write and the read;
// readFile is limited to 1 << 20 bytes.
TEST (PixelBuffer, PNGFilesKeepEveryPixel)
{
	PixelBuffer pixels (5, 3, 0xFF102030);
	pixels.row (1)[2] = 0x80FF8000;
	const std::string path = kvtest::renderPath ("roundtrip.png");
	ASSERT_TRUE (pixels.writePNG (path));
	auto bytes = readFile (path, 1 << 20);
	ASSERT_TRUE (bytes);
	const PixelBuffer back = PixelBuffer::decodePNG (bytes->data (), bytes->size ());
	EXPECT_EQ (back.data (), pixels.data ());
}

} // namespace
