/*
 * Shows input and output levels: a translucent peak bar, a narrower opaque RMS bar, a hold mark
 * and a clip light per side, then a dB scale and the two loudness figures, with a Match button
 * above that calls matchLevel. While attached, the view is an idle view. Each idle ticks the
 * LevelWatch and, when the pacing allows, reads it into a Shown snapshot of pixel widths and
 * texts. It redraws only when that snapshot differs from the one held. Everything is drawn in
 * drawBackgroundRect from the held snapshot, so a draw shows the readings last taken.
 */
#include "editor/kvlevelmeters.h"

#include "controller/levelmatch.h"
#include "controller/plugcontroller.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextbutton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace kv {

using namespace VSTGUI;

namespace {

// The button right under Level's value box and as wide, then the meters and the figures.
constexpr CCoord kButtonLeft = 4.;
// The button spans x 4 to 84 and y 0 to 18, above the two meter rows at y 26 to 36 and 40 to 50.
constexpr CCoord kButtonWidth = 80.;
constexpr CCoord kButtonHeight = 18.;
constexpr CCoord kRowHeight = 10.;
constexpr CCoord kRowTops[2] = {26., 40.};
constexpr CCoord kBarLeft = 26.;
// The light and its two gaps take the row's last 18 units: the light sits 14 to 4 units from the
// right edge, and the bar ends 18 units from it.
constexpr CCoord kLightSize = 10.;
constexpr CCoord kLightGap = 4.;
constexpr CCoord kScaleTop = 51.;
constexpr CCoord kCaptionTop = 65.;
constexpr CCoord kFiguresTop = 77.;
constexpr CCoord kTextHeight = 12.;
constexpr double kScaleMarksDb[] = {-40.0, -20.0, 0.0};
// The peak fill is partly transparent; the RMS fill is opaque and drawn over it, so the peak shows
// only beyond the RMS.
const CColor kPeakFill {86, 140, 200, 130};
const CColor kRmsFill {86, 140, 200, 255};
const CColor kOverFill {226, 87, 76, 60};

// Without a LUFS figure the text is "--". Otherwise it has one decimal: -14.26 gives "-14.3",
// prefixed while settling. The 16 bytes hold the 3-byte prefix and the figure.
std::string loudnessText (const LevelWatch::Reading& reading)
{
	if (!reading.lufs)
		return "--";
	char text[16];
	// A settling figure (the last one moved by a Level match) reads as approximate.
	std::snprintf (text, sizeof (text), "%s%.1f", reading.lufsSettling ? "\xE2\x89\x88" : "", *reading.lufs);
	return text;
}

} // namespace

// Every shown field of both sides is compared, so any change in a pixel width, a light or a text
// counts as a change for onIdle.
bool KvLevelMeters::Shown::operator== (const Shown& other) const
{
	for (int side = 0; side < 2; ++side)
		if (peak[side] != other.peak[side] || hold[side] != other.hold[side] || rms[side] != other.rms[side] ||
		    clipped[side] != other.clipped[side] || loudness[side] != other.loudness[side] ||
		    settling[side] != other.settling[side])
			return false;
	return true;
}

KvLevelMeters::KvLevelMeters (const CRect& size, PlugController& controller, const KvPresetBar::Style& style,
                              const CColor& background)
: CViewContainer (size), controller (controller), watch (controller.getLevelWatch ()), style (style),
  background (background)
{
	// If no button is made, the pointer stays null; layout, matchButtonRect and valueChanged all
	// allow for that.
	matchButton = makePresetButton (kMatchTitle, style, this, style.font);
	if (matchButton)
		addView (matchButton);
	layout ();
}

KvLevelMeters::~KvLevelMeters () noexcept = default;

void KvLevelMeters::beforeDelete ()
{
	// The pointer is cleared before the container lets go of its children, so later calls see no
	// button.
	matchButton = nullptr;
	CViewContainer::beforeDelete ();
}

void KvLevelMeters::setViewSize (const CRect& newSize, bool doInvalid)
{
	CViewContainer::setViewSize (newSize, doInvalid);
	layout ();
}

void KvLevelMeters::layout ()
{
	// The button's rectangle is in this container's own coordinates.
	if (matchButton)
		matchButton->setViewSize (CRect (kButtonLeft, 0., kButtonLeft + kButtonWidth, kButtonHeight));
}

bool KvLevelMeters::attached (CView* parent)
{
	const bool result = CViewContainer::attached (parent);
	// Registering makes the frame call onIdle. The first read gives the first draw levels right
	// away, without waiting for the pacing.
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	watch.start ();
	shown = read ();
	return result;
}

bool KvLevelMeters::removed (CView* parent)
{
	if (CFrame* frame = getFrame ())
		frame->unregisterIdleView (this);
	watch.stop ();
	return CViewContainer::removed (parent);
}

void KvLevelMeters::onIdle ()
{
	// The watch is ticked on every idle, ahead of the pacing check, so it advances even on idles
	// that do not look.
	watch.tick (LevelWatch::Clock::now ());
	const CFrame* frame = getFrame ();
	if (!frame || !pacing.shouldLook (clock (), frame->isWindowShown ()))
		return;
	const Shown nowShown = read ();
	if (nowShown == shown)
		return;
	shown = nowShown;
	invalid ();
}

// The level is clamped to the scale and mapped linearly onto the width, then rounded. On a
// 100-unit bar, a level a quarter of the way from kLowestDb to kHighestDb gives 25.
int KvLevelMeters::barPixels (double db, double barWidth)
{
	const double clamped = std::clamp (db, kLowestDb, kHighestDb);
	return static_cast<int> (std::lround ((clamped - kLowestDb) / (kHighestDb - kLowestDb) * barWidth));
}

KvLevelMeters::Shown KvLevelMeters::read () const
{
	Shown result;
	// Both rows have the same width, so the input bar's width serves for both sides.
	const double width = barRect (LevelWatch::input).getWidth ();
	for (int side = 0; side < 2; ++side)
	{
		const LevelWatch::Reading reading = watch.reading (static_cast<LevelWatch::Side> (side));
		result.peak[side] = barPixels (reading.peakDb, width);
		result.hold[side] = barPixels (reading.holdDb, width);
		result.rms[side] = barPixels (reading.rmsDb, width);
		result.clipped[side] = reading.clipped;
		result.loudness[side] = loudnessText (reading);
		result.settling[side] = reading.lufsSettling;
	}
	return result;
}

CRect KvLevelMeters::rowRect (LevelWatch::Side side) const
{
	const CRect& size = getViewSize ();
	return CRect (size.left, size.top + kRowTops[side], size.right, size.top + kRowTops[side] + kRowHeight);
}

CRect KvLevelMeters::barRect (LevelWatch::Side side) const
{
	const CRect row = rowRect (side);
	return CRect (row.left + kBarLeft, row.top, row.right - kLightSize - 2. * kLightGap, row.bottom);
}

CRect KvLevelMeters::clipLightRect (LevelWatch::Side side) const
{
	const CRect row = rowRect (side);
	return CRect (row.right - kLightGap - kLightSize, row.top, row.right - kLightGap, row.bottom);
}

CRect KvLevelMeters::matchButtonRect () const
{
	// The button's own rectangle is shifted by this view's top-left into the parent's coordinates.
	return matchButton ? CRect (matchButton->getViewSize ()).offset (getViewSize ().getTopLeft ()) : CRect ();
}

CMouseEventResult KvLevelMeters::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	// A click on a side's light or meter puts its light out.
	for (const LevelWatch::Side side : {LevelWatch::input, LevelWatch::output})
	{
		CRect target = rowRect (side);
		// The target is the whole row, widened by 2 units above and below.
		target.extend (0., 2.);
		if (buttons.isLeftButton () && target.pointInside (where))
		{
			if (shown.clipped[side])
			{
				watch.clearClip (side);
				shown.clipped[side] = false;
				invalid ();
			}
			// The click is taken even with the light already out, so it never reaches the children
			// beneath.
			return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
		}
	}
	return CViewContainer::onMouseDown (where, buttons);
}

void KvLevelMeters::valueChanged (CControl* control)
{
	// The button acts on release inside, with its value at the top.
	if (control && control == matchButton && control->getValueNormalized () >= 0.5f)
		matchLevel (controller, watch);
}

void KvLevelMeters::drawBackgroundRect (CDrawContext* context, const CRect&)
{
	context->setLineWidth (1.);
	context->setFillColor (background);
	context->drawRect (getViewSize (), kDrawFilled);
	context->setFont (style.smallFont);
	for (const LevelWatch::Side side : {LevelWatch::input, LevelWatch::output})
	{
		const CRect row = rowRect (side);
		context->setFontColor (style.dim);
		context->drawString (kSideNames[side], CRect (row.left, row.top - 1., row.left + kBarLeft - 4., row.bottom + 1.),
		                     kRightText);
		const CRect bar = barRect (side);
		context->setFillColor (style.well);
		context->drawRect (bar, kDrawFilled);
		// The room above full scale, where every sample clips.
		context->setFillColor (kOverFill);
		// This area runs from the 0 dB point to the bar's end.
		context->drawRect (CRect (bar.left + barPixels (0.0, bar.getWidth ()), bar.top, bar.right, bar.bottom), kDrawFilled);
		context->setFillColor (kPeakFill);
		context->drawRect (CRect (bar.left, bar.top, bar.left + shown.peak[side], bar.bottom), kDrawFilled);
		context->setFillColor (kRmsFill);
		// The RMS bar is inset 2 units top and bottom, leaving the peak visible above and below
		// it.
		context->drawRect (CRect (bar.left, bar.top + 2., bar.left + shown.rms[side], bar.bottom - 2.), kDrawFilled);
		if (shown.hold[side] > 0)
		{
			// A hold at or past the 0 dB point shows in the warning colour. Its x is capped at
			// width minus 2, so the 2-unit mark stays inside the bar.
			const bool over = shown.hold[side] >= barPixels (0.0, bar.getWidth ());
			context->setFillColor (over ? style.warn : style.text);
			const CCoord x = bar.left + std::min<CCoord> (shown.hold[side], bar.getWidth () - 2.);
			context->drawRect (CRect (x, bar.top, x + 2., bar.bottom), kDrawFilled);
		}
		const CRect light = clipLightRect (side);
		context->setFillColor (shown.clipped[side] ? style.warn : style.well);
		context->setFrameColor (shown.clipped[side] ? style.warn : style.frame);
		context->drawRoundRect (light, 2., kDrawFilledAndStroked);
	}
	const CRect bar = barRect (LevelWatch::input);
	context->setFontColor (style.dim);
	for (const double db : kScaleMarksDb)
	{
		const CCoord x = bar.left + barPixels (db, bar.getWidth ());
		char text[16];
		std::snprintf (text, sizeof (text), "%g", db);
		const CCoord top = getViewSize ().top + kScaleTop;
		context->drawString (text, CRect (x - 14., top, x + 14., top + kTextHeight), kCenterText);
	}
	const CRect& size = getViewSize ();
	const CCoord captionTop = size.top + kCaptionTop;
	const bool available = watch.isAvailable ();
	context->drawString (available ? kLoudnessCaption : "Meters unavailable",
	                     CRect (size.left, captionTop, size.right, captionTop + kTextHeight), kCenterText);
	// With no watch, only the caption saying so is drawn, and no figures follow.
	if (!available)
		return;
	const CCoord figuresTop = size.top + kFiguresTop;
	const CCoord middle = size.left + size.getWidth () / 2.;
	for (const LevelWatch::Side side : {LevelWatch::input, LevelWatch::output})
	{
		const CRect half (side == LevelWatch::input ? size.left : middle, figuresTop,
		                  side == LevelWatch::input ? middle : size.right, figuresTop + kTextHeight);
		// A settling figure is drawn dim, next to its approximate prefix.
		context->setFontColor (shown.settling[side] ? style.dim : style.text);
		context->drawString (std::string (kSideNames[side]) + " " + shown.loudness[side], half, kCenterText);
	}
}

} // namespace kv
