// Headless renders: what controls put into the frame's pixels, and PNG files of them.
#include "toolkit_test_support.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/platform/fileio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace VSTGUI;

// Converts the degree angles that along receives into the radians that std::cos and std::sin take.
constexpr double kPi = 3.14159265358979323846;

// Each test gets a fresh open 120 × 100 frame whose only child is a dark panel filling it, so a
// pixel no control touches reads as the panel colour {30, 30, 30}.
class RenderTest : public testing::Test
{
protected:
	void SetUp () override
	{
		frame = new CFrame ({0, 0, 120, 100});
		panel = new CViewContainer ({0, 0, 120, 100});
		panel->setBackgroundColor ({30, 30, 30, 255});
		frame->addView (panel);
		frame->open ();
	}
	// The opacity test calls TearDown and then SetUp itself to rebuild the frame from scratch
	// between runs.
	void TearDown () override { frame->forget (); }

	// Returns the buffer by value, so a snapshot taken here keeps its pixels when later renders
	// change the frame.
	PixelBuffer renderNow ()
	{
		frame->render ();
		return frame->getPixelBuffer ();
	}
	// The point at a distance from the knob's centre in the direction of an angle (degrees).
	static CPoint along (const CKnob& knob, double degrees, double distance)
	{
		const CPoint c = knob.getFrameRect ().getCenter ();
		// Screen y grows downward. For the knob {10, 0, 110, 100}, the centre is (60, 50). At 270°
		// and 44 the point is (60 + 0, 50 − 44) = (60, 6), near the top edge. At 90° and 44 it is
		// (60, 94), near the bottom.
		return {c.x + std::cos (degrees * kPi / 180.) * distance, c.y + std::sin (degrees * kPi / 180.) * distance};
	}
	// Truncates the point to whole pixel coordinates.
	static uint32_t at (const PixelBuffer& pixels, const CPoint& p) { return pixels.getPixel (int (p.x), int (p.y)); }

	// Kept alive for the whole test, around the frame's lifetime.
	kvtest::FixtureResources resources;
	CFrame* frame {nullptr};
	CViewContainer* panel {nullptr};
};

TEST_F (RenderTest, AKnobAtZeroAndAtOneDiffersWhereThePointerIs)
{
	auto* knob = new CKnob ({10, 0, 110, 100});
	panel->addView (knob);
	knob->setValueNormalized (0.f);
	const PixelBuffer atZero = renderNow ();
	knob->setValueNormalized (1.f);
	const PixelBuffer atOne = renderNow ();

	// The two radii sample the knob's face at two depths along each end angle, so the pointer's
	// move shows at both.
	for (double distance : {20., 28.})
	{
		EXPECT_NE (at (atZero, along (*knob, knob->valueToAngle (0.f), distance)),
		           at (atOne, along (*knob, knob->valueToAngle (0.f), distance)));
		EXPECT_NE (at (atZero, along (*knob, knob->valueToAngle (1.f), distance)),
		           at (atOne, along (*knob, knob->valueToAngle (1.f), distance)));
	}
	// The value arc covers the track at the top only at 1; the centre and the gap never change.
	EXPECT_NE (at (atZero, along (*knob, 270., 44.)), at (atOne, along (*knob, 270., 44.)));
	// Distance 0 is the centre pixel itself.
	EXPECT_EQ (at (atZero, along (*knob, 0., 0.)), at (atOne, along (*knob, 0., 0.)));
	// 90° points straight down into the gap between the arc's ends, which no value fills.
	EXPECT_EQ (at (atZero, along (*knob, 90., 44.)), at (atOne, along (*knob, 90., 44.)));
	EXPECT_TRUE (frame->renderToPNG (kvtest::renderPath ("knob-at-one.png")));
}

TEST_F (RenderTest, OnlyTheChangedControlIsRedrawn)
{
	auto* knob = new CKnob ({0, 0, 50, 50});
	auto* label = new CTextLabel ({60, 10, 120, 30}, "Gain");
	panel->addView (knob);
	panel->addView (label);
	const PixelBuffer before = renderNow ();
	knob->setValueNormalized (0.8f);
	// render returns the rectangles it redrew. Only the knob was invalidated, so exactly its frame
	// rectangle comes back.
	const auto drawn = frame->render ();
	ASSERT_EQ (drawn.size (), 1u);
	EXPECT_EQ (drawn[0], CRect (0, 0, 50, 50));
	const PixelBuffer& after = frame->getPixelBuffer ();
	// The knob's own area must change; the two checks after it cover the rest of the frame, to its
	// right and below it.
	EXPECT_GT (kvtest::countDifferences (before, after, 0, 0, 50, 50), 0);
	EXPECT_EQ (kvtest::countDifferences (before, after, 50, 0, 120, 100), 0);
	EXPECT_EQ (kvtest::countDifferences (before, after, 0, 50, 50, 100), 0);
}

TEST_F (RenderTest, LabelTextStaysInsideTheLabel)
{
	auto* label = new CTextLabel ({20, 30, 70, 50});
	label->setTransparency (true);
	label->setFontColor (kWhiteCColor);
	panel->addView (label);
	// The label is transparent and empty here, so this picture is the bare panel.
	const PixelBuffer empty = renderNow ();
	label->setText ("A long label text that overflows");
	const PixelBuffer written = renderNow ();
	// More than 20 of the 50 × 20 label pixels must take ink.
	EXPECT_GT (kvtest::countDifferences (empty, written, 20, 30, 70, 50), 20);
	// Equal counts over the whole frame and over the label mean not one pixel outside the label
	// changed, however long the text.
	EXPECT_EQ (kvtest::countDifferences (empty, written, 0, 0, 120, 100),
	           kvtest::countDifferences (empty, written, 20, 30, 70, 50));
}

TEST_F (RenderTest, AFieldWithMoreTextThanRoomShowsItsEndAndTheCaret)
{
	auto* edit = new CTextEdit ({10, 10, 110, 30});
	edit->setFontColor (kWhiteCColor);
	edit->setEditBackColor ({50, 56, 66, 255});
	panel->addView (edit);
	// Key presses only reach the field's text once editing has begun.
	ASSERT_TRUE (edit->beginTextEditing ());
	// Letters far wider than the field, then spaces: in view are the spaces and the caret.
	for (const char c : std::string (30, 'W') + "    ")
	{
		// Only the character is set, so each press is a plain typed key.
		VstKeyCode key;
		key.character = c;
		edit->onKeyDown (key);
	}
	const PixelBuffer pixels = renderNow ();
	const uint32_t back = PixelBuffer::pack ({50, 56, 66, 255});
	// Row 20 is the field's middle line. The columns just before the caret show only the edit
	// background, because the trailing spaces scrolled the Ws out of view.
	for (int x = 96; x < 104; ++x)
		EXPECT_EQ (pixels.getPixel (x, 20), back) << x;
	int caret = 0;
	for (int x = 105; x < 110; ++x)
		caret += kvtest::channelDistance (pixels.getPixel (x, 20), back) > 100;
	EXPECT_GT (caret, 0);
	// Nothing runs out of the field.
	for (int x = 110; x < 120; ++x)
		EXPECT_EQ (pixels.getPixel (x, 20), PixelBuffer::pack ({30, 30, 30, 255})) << x;
}

TEST_F (RenderTest, AMenuTextTooLongEndsInAnEllipsisAndKeepsItsMark)
{
	auto* menu = new COptionMenu ({0, 40, 120, 62});
	menu->setFontColor (kWhiteCColor);
	panel->addView (menu);
	menu->setText ("A preset name far too long for the menu");
	const PixelBuffer unmarked = renderNow ();
	menu->setTextMark (" *");
	const PixelBuffer marked = renderNow ();
	// The mark takes the end of the text area (which ends before the menu's arrow).
	EXPECT_GT (kvtest::countDifferences (unmarked, marked, 88, 40, 102, 62), 5);
	EXPECT_EQ (kvtest::countDifferences (unmarked, marked, 102, 40, 120, 62), 0);
	// A short name keeps its mark right after it.
	menu->setText ("Air");
	const PixelBuffer shortMarked = renderNow ();
	menu->setTextMark ("");
	// Removing the mark from "Air" changes pixels just after the short name, so the mark was drawn
	// there rather than at the far end.
	EXPECT_GT (kvtest::countDifferences (renderNow (), shortMarked, 20, 40, 50, 62), 5);
}

TEST_F (RenderTest, SwitchShowsItsState)
{
	auto* button = new COnOffButton ({10, 10, 40, 30});
	button->setOffColor ({0, 0, 255, 255});
	button->setOnColor ({0, 255, 0, 255});
	panel->addView (button);
	// The expected literals show that pack puts alpha in the top byte, then red, green and blue:
	// 0xFF0000FF is opaque blue, the off colour.
	EXPECT_EQ (renderNow ().getPixel (25, 20), 0xFF0000FFu);
	button->setValue (1.f);
	EXPECT_EQ (renderNow ().getPixel (25, 20), 0xFF00FF00u);
}

TEST_F (RenderTest, SwitchTitleStandsInsideInTheStatesTextColour)
{
	auto* button = new COnOffButton ({10, 10, 90, 30});
	button->setOffColor ({0, 0, 255, 255});
	button->setOnColor ({0, 255, 0, 255});
	panel->addView (button);
	const PixelBuffer plainOff = renderNow ();
	button->setTitle ("Bypass");
	button->setTextColor ({255, 255, 255, 255});
	button->setTextColorHighlighted ({0, 0, 0, 255});
	const PixelBuffer titledOff = renderNow ();
	// The off state's title must ink more than 30 pixels of the button.
	EXPECT_GT (kvtest::countDifferences (plainOff, titledOff, 10, 10, 90, 30), 30) << "no title drawn";
	// Equal counts over the frame and over the button mean the title changed nothing outside its
	// box.
	EXPECT_EQ (kvtest::countDifferences (plainOff, titledOff, 0, 0, 120, 100),
	           kvtest::countDifferences (plainOff, titledOff, 10, 10, 90, 30)) << "the title leaves its box";
	button->setValue (1.f);
	const PixelBuffer titledOn = renderNow ();
	// Clearing the title gives an untitled "on" picture to compare against.
	button->setTitle ({});
	const PixelBuffer plainOn = renderNow ();
	EXPECT_GT (kvtest::countDifferences (plainOn, titledOn, 10, 10, 90, 30), 30) << "no title drawn while on";
}

// A view that fills its rectangle, counting its draws, opaque or not as told.
class FillView : public CView
{
public:
	// Draws the colour over its whole rectangle and counts each draw, so a test can tell whether
	// the frame skipped it.
	FillView (const CRect& size, const CColor& color, bool opaque) : CView (size), color (color), opaque (opaque) {}
	void draw (CDrawContext* context) override
	{
		++draws;
		context->setFillColor (color);
		context->drawRect (getViewSize (), kDrawFilled);
	}
	// Reports the opaque flag, which the frame consults when deciding what beneath needs drawing.
	bool drawsOpaque () const override { return opaque; }

	int draws {0};

private:
	CColor color;
	bool opaque;
};

// What an opaque view covers is drawn by it alone, and the picture is the one drawing
// everything gives: at scales where the view's edges cut pixels too, which blend with beneath.
TEST_F (RenderTest, BeneathAnOpaqueViewNothingIsDrawnAndThePictureStaysTheSame)
{
	for (const double scale : {1., 1.5, 2.})
	{
		SCOPED_TRACE (scale);
		PixelBuffer pictures[2];
		// Indexed by the bool opaque: 0 for the see-through run, 1 for the opaque one.
		int drawsBeneath[2] {};
		for (const bool opaque : {false, true})
		{
			// Rebuilding the frame gives both runs the same starting state, so their pictures are
			// comparable.
			TearDown ();
			SetUp ();
			frame->setScaleFactor (scale);
			auto* beneath = new FillView ({0, 0, 120, 100}, {200, 40, 40, 255}, false);
			panel->addView (beneath);
			panel->addView (new FillView ({11, 11, 71, 61}, {40, 90, 200, 255}, opaque));
			// A first full render draws everything. Resetting the counter afterwards makes only
			// the partial redraw count.
			renderNow ();
			beneath->draws = 0;
			// {20, 20, 40, 40} lies wholly inside the upper view {11, 11, 71, 61}. So beneath is
			// drawn once when that view is see-through and not at all when it is opaque.
			frame->invalidRect ({20, 20, 40, 40});
			renderNow ();
			drawsBeneath[opaque] = beneath->draws;
			// Up to the view's left edge, which cuts pixels at 150 %.
			frame->invalidRect ({11.4, 20, 40, 40});
			pictures[opaque] = renderNow ();
		}
		// Skipping what lies beneath must not change a single pixel compared with drawing it.
		EXPECT_EQ (pictures[true].data (), pictures[false].data ());
		EXPECT_EQ (drawsBeneath[false], 1);
		EXPECT_EQ (drawsBeneath[true], 0);
	}
}

TEST_F (RenderTest, ThePNGFileHoldsTheFrame)
{
	panel->addView (new CKnob ({0, 0, 60, 60}));
	const std::string path = kvtest::renderPath ("frame.png");
	ASSERT_TRUE (frame->renderToPNG (path));
	// Reads at most 1 << 20 bytes, that is 1 MiB, which is ample for a 120 × 100 image. A failed
	// read leaves bytes empty.
	auto bytes = readFile (path, 1 << 20);
	ASSERT_TRUE (bytes);
	// Decoding the written file must reproduce the frame's buffer pixel for pixel.
	EXPECT_EQ (PixelBuffer::decodePNG (bytes->data (), bytes->size ()).data (), frame->getPixelBuffer ().data ());
	// Writing into a folder that does not exist must report failure instead of succeeding.
	EXPECT_FALSE (frame->renderToPNG (kvtest::renderPath ("no-such-folder/frame.png")));
}

} // namespace
