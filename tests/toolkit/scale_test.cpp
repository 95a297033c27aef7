// Frames rendered at a content scale: the buffer grows with the scale, edges stay on whole
// pixels, text and images grow with it, and views and mouse events keep their units.
#include "toolkit_test_support.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/ctextlabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using namespace VSTGUI;

// Background and foreground colours, with their packed pixels, so a test can tell paper from ink
// exactly.
constexpr CColor kPaper {20, 40, 60, 255};
constexpr CColor kInk {240, 220, 200, 255};
const uint32_t kPaperPixel = PixelBuffer::pack (kPaper);
const uint32_t kInkPixel = PixelBuffer::pack (kInk);

// A view that draws whatever the test gives it, in its own coordinates.
class SketchView : public CView
{
public:
	// Draws by calling the given function with the view's own rectangle in units, so each test
	// sets the drawing inline.
	SketchView (const CRect& size, std::function<void (CDrawContext&, const CRect&)> sketch)
	: CView (size), sketch (std::move (sketch))
	{
	}
	void draw (CDrawContext* context) override { sketch (*context, getViewSize ()); }
	// Records where the press landed, in units as the view receives it, and counts the presses.
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState&) override
	{
		lastDown = where;
		++downs;
		return kMouseEventHandled;
	}

	// (-1, -1) stays in place until the view is pressed.
	CPoint lastDown {-1., -1.};
	int downs {0};

private:
	std::function<void (CDrawContext&, const CRect&)> sketch;
};

// Deleter for FramePtr: the frame is released with forget, not delete.
struct CloseFrame
{
	void operator() (CFrame* frame) const
	{
			frame->forget ();
	}
};
using FramePtr = std::unique_ptr<CFrame, CloseFrame>;

// An open frame on a plain paper background.
FramePtr paperFrame (const CRect& size, double scale)
{
	FramePtr frame (new CFrame (size));
	// The paper is placed at the origin with the frame's size, so it covers the whole frame.
	auto* paper = new CViewContainer (CRect (CPoint (), size.getSize ()));
	paper->setBackgroundColor (kPaper);
	frame->addView (paper);
	// The scale is set before open, so the frame opens at that scale.
	frame->setScaleFactor (scale);
	frame->open ();
	return frame;
}

CViewContainer& paperOf (CFrame& frame)
{
	// paperFrame adds the paper as the frame's first view, which is what makes index 0 and this
	// cast hold.
	return *static_cast<CViewContainer*> (frame.getView (0));
}

// Counts every pixel that is not exactly the background, anti-aliased ones included.
int countPixelsNot (const PixelBuffer& pixels, uint32_t background)
{
	int count = 0;
	for (int y = 0; y < pixels.getHeight (); ++y)
		for (int x = 0; x < pixels.getWidth (); ++x)
			count += pixels.getPixel (x, y) != background;
	return count;
}

struct BufferSizeCase
{
	std::string name;
	CRect units;
	double scale;
	int width;
	int height;
};

// gtest prints the case by its name alone in failure messages.
void PrintTo (const BufferSizeCase& c, std::ostream* os)
{
	*os << c.name;
}

class ScaledBufferSize : public testing::TestWithParam<BufferSizeCase>
{
};

TEST_P (ScaledBufferSize, IsTheViewSizeTimesTheScaleRoundedUp)
{
	const auto& c = GetParam ();
	auto frame = paperFrame (c.units, c.scale);
	EXPECT_EQ (frame->getPixelBuffer ().getWidth (), c.width);
	EXPECT_EQ (frame->getPixelBuffer ().getHeight (), c.height);
	EXPECT_EQ (frame->getViewSize (), c.units) << "views keep their units";
	EXPECT_EQ (frame->getScaleFactor (), c.scale);
}

// 41 × 31 units at 1.5 give 61.5 × 46.5, rounded up to 62 × 47. At 2 they give exactly 82 × 60.
INSTANTIATE_TEST_SUITE_P (Scales, ScaledBufferSize,
                          testing::Values (BufferSizeCase {"Unscaled", {0, 0, 41, 30}, 1., 41, 30},
                                           BufferSizeCase {"Double", {0, 0, 41, 30}, 2., 82, 60},
                                           BufferSizeCase {"OneAndAHalfRoundsUp", {0, 0, 41, 31}, 1.5, 62, 47}),
                          [] (const testing::TestParamInfo<BufferSizeCase>& info) { return info.param.name; });

TEST (ScaleFactor, UnusableFactorsAreIgnored)
{
	auto frame = paperFrame ({0, 0, 20, 10}, 2.);
	// Zero, negative, NaN and infinite factors must leave the scale at 2, so the width stays 20 ×
	// 2 = 40.
	for (double bad : {0., -1., std::nan (""), std::numeric_limits<double>::infinity ()})
	{
		frame->setScaleFactor (bad);
		EXPECT_EQ (frame->getScaleFactor (), 2.);
		EXPECT_EQ (frame->getPixelBuffer ().getWidth (), 40);
	}
}

TEST (ScaleFactor, AChangeRedrawsEverythingAndResizeFollowsTheScale)
{
	auto frame = paperFrame ({0, 0, 20, 10}, 1.);
	frame->render ();
	frame->setScaleFactor (2.);
	// A scale change dirties the whole frame, reported in units (20 × 10). The render then reports
	// it in buffer pixels (40 × 20).
	EXPECT_EQ (frame->getDirtyRects (), std::vector<CRect> ({CRect (0, 0, 20, 10)})) << "dirty areas are in units";
	EXPECT_EQ (frame->render (), std::vector<CRect> ({CRect (0, 0, 40, 20)})) << "render reports buffer pixels";
	EXPECT_EQ (countPixelsNot (frame->getPixelBuffer (), kPaperPixel), 0);
	// Resizing keeps the current scale: 30 × 15 units at 2 become 60 × 30 pixels.
	frame->setViewSize ({0, 0, 30, 15});
	EXPECT_EQ (frame->getPixelBuffer ().getWidth (), 60);
	EXPECT_EQ (frame->getPixelBuffer ().getHeight (), 30);
}

// One unit of line width on whole units is whole pixels at an integer scale: every pixel is
// either paper or ink, nothing in between.
TEST (ScaledDrawing, OneUnitEdgesCoverWholePixels)
{
	// At scale 2 the rectangle {5, 5, 35, 25} spans pixels 10 to 70 by 10 to 50.
	auto frame = paperFrame ({0, 0, 40, 30}, 2.);
	paperOf (*frame).addView (new SketchView ({5, 5, 35, 25}, [] (CDrawContext& c, const CRect& size) {
		c.setFrameColor (kInk);
		c.setLineWidth (1.);
		c.drawRect (size);
		// The line runs from x 9 to 31 units at y 15.5, which is pixels 18 to 62 at row 31.
		c.drawLine ({size.left + 4, size.top + 10.5}, {size.right - 4, size.top + 10.5});
	}));
	frame->render ();
	const PixelBuffer& pixels = frame->getPixelBuffer ();
	for (int y = 0; y < pixels.getHeight (); ++y)
		for (int x = 0; x < pixels.getWidth (); ++x)
		{
			const bool straightEdge = pixels.getPixel (x, y) == kPaperPixel || pixels.getPixel (x, y) == kInkPixel;
			// The line's round ends are the only curves.
			const bool lineEnd = y >= 29 && y <= 32 && (x < 20 || x >= 58);
			if (!lineEnd)
				ASSERT_TRUE (straightEdge) << "blended pixel at " << x << ", " << y;
		}
	// The rectangle's one-unit edge is two pixels wide, the inside untouched.
	EXPECT_EQ (pixels.getPixel (10, 20), kInkPixel);
	EXPECT_EQ (pixels.getPixel (11, 20), kInkPixel);
	EXPECT_EQ (pixels.getPixel (12, 20), kPaperPixel);
	EXPECT_EQ (pixels.getPixel (9, 20), kPaperPixel);
	// The line at 15.5 units lies on pixel rows 30 and 31.
	EXPECT_EQ (pixels.getPixel (40, 30), kInkPixel);
	EXPECT_EQ (pixels.getPixel (40, 31), kInkPixel);
	EXPECT_EQ (pixels.getPixel (40, 29), kPaperPixel);
	EXPECT_EQ (pixels.getPixel (40, 32), kPaperPixel);
}

int inkOfLabel (double scale)
{
	// Each call builds its own resources and frame, so the two scales share no state.
	kvtest::FixtureResources resources;
	auto frame = paperFrame ({0, 0, 80, 30}, scale);
	auto* label = new CTextLabel ({0, 0, 80, 30}, "Gain 12");
	// A fixed font and size, so only the scale differs between calls.
	label->setFont (CFontDesc ("DejaVu Sans", 14.));
	label->setFontColor (kInk);
	label->setTransparency (true);
	paperOf (*frame).addView (label);
	frame->render ();
	const int ink = countPixelsNot (frame->getPixelBuffer (), kPaperPixel);
	return ink;
}

TEST (ScaledDrawing, TextGrowsWithTheScale)
{
	const int unscaled = inkOfLabel (1.);
	ASSERT_GT (unscaled, 50) << "the label must show text at all";
	// Four times the area at twice the size; edges make it a little less.
	EXPECT_GT (inkOfLabel (2.), unscaled * 3);
}

// A two-state image (red above, blue below) drawn from its upper state at several scales.
TEST (ScaledDrawing, ImagesGrowFilteredWithoutTheOtherState)
{
	// A 4 × 8 image: rows 0 to 3 are red, rows 4 to 7 are blue.
	PixelBuffer image (4, 8, PixelBuffer::pack ({255, 0, 0, 255}));
	for (int y = 4; y < 8; ++y)
		for (int x = 0; x < 4; ++x)
			image.row (y)[x] = PixelBuffer::pack ({0, 0, 255, 255});
	const CBitmap bitmap (image);
	for (double scale : {1., 1.5, 2., 3.})
	{
		SCOPED_TRACE (scale);
		PixelBuffer pixels (20, 20, kPaperPixel);
		// A context drawn straight into a 20 × 20 buffer at the given scale, with no frame
		// involved.
		CDrawContext context (pixels, scale);
		context.drawBitmap (bitmap, {1, 1, 5, 5});
		// The 4 × 4 unit target becomes (4 × scale)² pixels: 16, 36, 64 and 144 for the four
		// scales.
		EXPECT_EQ (countPixelsNot (pixels, kPaperPixel), static_cast<int> (4 * scale * 4 * scale));
		for (int y = 0; y < 20; ++y)
			for (int x = 0; x < 20; ++x)
				ASSERT_TRUE (pixels.getPixel (x, y) == kPaperPixel || pixels.getPixel (x, y) == image.getPixel (0, 0))
				    << x << ", " << y;
	}
}

TEST (ScaledEvents, MouseEventsHitTheSameViewsInUnits)
{
	for (double scale : {1., 1.5, 2.})
	{
		SCOPED_TRACE (scale);
		auto frame = paperFrame ({0, 0, 60, 40}, scale);
		auto noSketch = [] (CDrawContext&, const CRect&) {};
		auto* left = new SketchView ({0, 0, 30, 40}, noSketch);
		auto* right = new SketchView ({30, 0, 60, 40}, noSketch);
		paperOf (*frame).addView (left);
		paperOf (*frame).addView (right);
		frame->render ();
		// 29.5 lies just left of the boundary at 30. At 1.5 that is pixel 44.25, and it must still
		// reach the left view.
		kvtest::mouseDown (*frame, {29.5, 20});
		kvtest::mouseUp (*frame, {29.5, 20});
		kvtest::mouseDown (*frame, {45, 10});
		kvtest::mouseUp (*frame, {45, 10});
		EXPECT_EQ (left->downs, 1);
		EXPECT_EQ (right->downs, 1);
		// The views receive positions in units, not in buffer pixels.
		EXPECT_EQ (left->lastDown, CPoint (29.5, 20));
		EXPECT_EQ (right->lastDown, CPoint (45, 10));
		right->invalid ();
		// Invalidation is reported in units, whatever the scale.
		EXPECT_EQ (frame->getDirtyRects (), std::vector<CRect> ({CRect (30, 0, 60, 40)}));
		}
}

// A scene with edges that fall between pixels at 150 %: round shapes, odd positions, text;
// over it all a veil that paints white while it is up.
FramePtr sceneFrame (double scale, SketchView*& marker, const bool* veiled = nullptr)
{
	// The odd 61 × 41 size gives 91.5 × 61.5 at 1.5, so even the frame's edges fall between
	// pixels.
	auto frame = paperFrame ({0, 0, 61, 41}, scale);
	paperOf (*frame).addView (new SketchView ({3, 3, 30, 22}, [] (CDrawContext& c, const CRect& size) {
		c.setFillColor (kInk);
		c.setFrameColor ({200, 30, 30, 255});
		c.setLineWidth (1.5);
		c.drawRoundRect (size, 5., kDrawFilledAndStroked);
	}));
	// The marker overlaps the round rectangle at {27, 17, 30, 22}, so redrawing the marker alone
	// must also redraw that part of its neighbour.
	marker = new SketchView ({27, 17, 50, 33}, [] (CDrawContext& c, const CRect& size) {
		c.setFrameColor ({30, 200, 30, 180});
		c.setLineWidth (2.);
		c.drawEllipse (size);
		c.setFont (CFontDesc ("DejaVu Sans", 9.));
		c.setFontColor (kInk);
		c.drawString ("dB", size);
	});
	paperOf (*frame).addView (marker);
	// The veil is added last, so it sits above the other views. It paints only while *veiled is
	// true, and with no pointer it never paints.
	paperOf (*frame).addView (new SketchView ({0, 0, 61, 41}, [veiled] (CDrawContext& c, const CRect& size) {
		c.setFillColor (kWhiteCColor);
		if (veiled && *veiled)
			c.drawRect (size, kDrawFilled);
	}));
	return frame;
}

TEST (ScaledRendering, ARedrawOfOneViewMatchesAFullRender)
{
	kvtest::FixtureResources resources;
	for (double scale : {1., 1.5, 2.})
	{
		SCOPED_TRACE (scale);
		SketchView* marker = nullptr;
		bool veiled = true;
		auto redrawn = sceneFrame (scale, marker, &veiled);
		redrawn->render ();
		const PixelBuffer veiledPixels = redrawn->getPixelBuffer ();
		// Lift the veil and redraw only the marker's area.
		veiled = false;
		// Only the marker is invalidated, so the veil stays everywhere except where the marker is
		// redrawn.
		marker->invalid ();
		const PixelBuffer& pixels = redrawn->getPixelBuffer ();
		const auto drawn = redrawn->render ();
		ASSERT_EQ (drawn.size (), 1u);
		SketchView* unused = nullptr;
		// A fresh frame built without a veil gives the expected full picture.
		auto fresh = sceneFrame (scale, unused);
		fresh->render ();
		const PixelBuffer& full = fresh->getPixelBuffer ();
		int outside = 0;
		for (int y = 0; y < full.getHeight (); ++y)
			for (int x = 0; x < full.getWidth (); ++x)
			{
				// Pixel centres inside the reported rectangle must match the full render. The
				// rectangle is compared as buffer pixels, as render reports them.
				if (drawn[0].pointInside ({x + 0.5, y + 0.5}))
					EXPECT_EQ (pixels.getPixel (x, y), full.getPixel (x, y)) << x << ", " << y;
				else
					outside += pixels.getPixel (x, y) != veiledPixels.getPixel (x, y);
			}
		EXPECT_EQ (outside, 0) << "pixels outside the reported area changed";
	}
}

TEST (ScaledRendering, BackAtScaleOneTheFrameDrawsTodaysPixels)
{
	kvtest::FixtureResources resources;
	SketchView* marker = nullptr;
	auto plain = sceneFrame (1., marker);
	plain->render ();
	// The same scene, rendered first at 2 and then back at 1.
	auto roundTrip = sceneFrame (2., marker);
	roundTrip->render ();
	roundTrip->setScaleFactor (1.);
	roundTrip->render ();
	ASSERT_EQ (roundTrip->getPixelBuffer ().getWidth (), plain->getPixelBuffer ().getWidth ());
	// After the round trip the buffer must equal, byte for byte, the one a frame kept at scale 1
	// draws.
	EXPECT_EQ (roundTrip->getPixelBuffer ().data (), plain->getPixelBuffer ().data ());
}

} // namespace
