/*
 * Runs the Match panel over the analyzer display: a switch that grows the view into a drawer of
 * learn, match and clear buttons, while presses on the display's band handles go through to the
 * display. attached finds the KvAnalyzerDisplay whose rectangle holds the panel's top left corner,
 * keeps it with remember until removed, and registers for idle calls; updateOverlay hands that
 * display drawOverlay and a label keep-out while open. onIdle ticks the controller's
 * ToneMatchSession, applies a collected fit as one gesture, and redraws the panel and display when
 * something changed. The drawer reads the session on every draw; only drawnStatus is kept, to
 * notice changes.
 */
#include "editor/kvmatchpanel.h"

#include "controller/plugcontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/withalpha.h"
#include "params/parameters.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cviewcontainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

using namespace VSTGUI;
using Side = ToneMatchSession::Side;

namespace {

// The drawer's layout below the switch, in view units from the view's top left.
constexpr CCoord kDrawerGap = 4.;  // between the switch and the drawer
constexpr CCoord kDrawerInset = 6.; // from the drawer's top to the first row
constexpr CCoord kPad = 8.;
constexpr CCoord kRowHeight = 18.;
// Rows start 22 apart, leaving 4 between rows 18 high.
constexpr CCoord kRowStep = 22.;
constexpr CCoord kLearnWidth = 112.;
constexpr CCoord kTimeWidth = 52.;
constexpr CCoord kMeterHeight = 6.;

/** The meter spans this range of input RMS, in dBFS. */
constexpr double kMeterLowDb = -60.0;

/** What learning listens to, said at the drawer's top: a band changed between two learns
    changes neither. */
constexpr const char* kLearnsFrom = "Learns the plug-in's input, before the bands";

} // namespace

KvMatchPanel::KvMatchPanel (const CRect& size, PlugController& controller, const Style& style)
: CView (size), controller (controller), style (style)
{
}

KvMatchPanel::~KvMatchPanel () noexcept = default;

ToneMatchSession& KvMatchPanel::session () const
{
	return controller.getToneMatch ();
}

bool KvMatchPanel::attached (CView* parent)
{
	// The description gives the closed size; the switch's corner stays where it put it.
	const CRect& size = getViewSize ();
	// The view is not yet in a parent, so the resize skips invalidation; the closed size is
	// kToggleWidth by kToggleHeight from the given corner.
	setViewSize (CRect (size.getTopLeft (), CPoint (kToggleWidth, kToggleHeight)), false);
	if (!CView::attached (parent))
		return false;
	if (auto* container = dynamic_cast<CViewContainer*> (parent))
		for (uint32_t i = 0; i < container->getNbViews () && !display; ++i)
		{
			auto* candidate = dynamic_cast<KvAnalyzerDisplay*> (container->getView (i));
			if (candidate && candidate->getViewSize ().pointInside (getViewSize ().getTopLeft ()))
			{
				display = candidate;
				display->remember ();
			}
		}
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	// With no display found the panel still works, without overlay, keep-out or forwarding:
	// updateOverlay returns at once and handleAt reports no handle.
	updateOverlay ();
	return true;
}

bool KvMatchPanel::removed (CView* parent)
{
	if (CFrame* frame = getFrame ())
		frame->unregisterIdleView (this);
	// Reset so a drag in progress is not sent on to a display being let go.
	forwarding = false;
	if (display)
	{
		display->setOverlay (nullptr);
		display->setLabelKeepOut (CRect ());
		display->forget ();
		display = nullptr;
	}
	return CView::removed (parent);
}

void KvMatchPanel::setOpen (bool state)
{
	if (open == state)
		return;
	open = state;
	const CPoint corner = getViewSize ().getTopLeft ();
	// The default resize invalidates, so the switch and drawer redraw at the new size.
	setViewSize (open ? CRect (corner, CPoint (kOpenWidth, kOpenHeight)) : CRect (corner, CPoint (kToggleWidth, kToggleHeight)));
	updateOverlay ();
}

void KvMatchPanel::updateOverlay ()
{
	if (!display)
		return;
	// The keep-out is the panel's current rectangle, open or closed, with open passed along.
	display->setLabelKeepOut (getViewSize (), open);
	if (open)
		display->setOverlay ([this] (CDrawContext& context, const ResponseAxes& axes) { drawOverlay (context, axes); });
	else
		display->setOverlay (nullptr);
}

CRect KvMatchPanel::partRect (Part part) const
{
	const CPoint corner = getViewSize ().getTopLeft ();
	auto at = [&corner] (CCoord left, CCoord top, CCoord width, CCoord height) {
		return CRect (CPoint (corner.x + left, corner.y + top), CPoint (width, height));
	};
	if (part == Part::toggle)
		return at (0., 0., kToggleWidth, kToggleHeight);
	if (!open)
		return CRect ();
	// 15 + 4 + 6 + 18 = 43 below the corner: the first row sits under the kLearnsFrom caption
	// line; learnReference is at 43, learnSource at 65, Match and Clear at 87, Clear from x 84 to
	// 140.
	const CCoord top = kToggleHeight + kDrawerGap + kDrawerInset + kRowHeight;
	switch (part)
	{
		case Part::learnReference: return at (kPad, top, kLearnWidth, kRowHeight);
		case Part::learnSource: return at (kPad, top + kRowStep, kLearnWidth, kRowHeight);
		case Part::match: return at (kPad, top + 2. * kRowStep, 70., kRowHeight);
		case Part::clear: return at (kPad + 76., top + 2. * kRowStep, 56., kRowHeight);
		// Handled above; listed so the switch names every enumerator.
		case Part::toggle: break;
	}
	return CRect ();
}

bool KvMatchPanel::isEnabled (Part part) const
{
	const ToneMatchSession& match = session ();
	switch (part)
	{
		case Part::toggle: return true;
		case Part::learnReference:
		// Learning is refused while a fit runs and whenever the session gives a reason it cannot
		// learn.
		case Part::learnSource: return open && match.unavailableReason ().empty () && !match.isFitting ();
		case Part::match: return open && match.matchBlocker ().empty ();
		case Part::clear:
			// Enabled during a learning run even with nothing learned yet, so a run in progress
			// can be cleared.
			return open && !match.isFitting () &&
			       (match.hasLearned (Side::reference) || match.hasLearned (Side::source) || match.learningSide ());
	}
	return false;
}

// The first check that holds decides the text, so an unavailable reason beats all, and the
// dropped-fit note shows only when nothing else applies.
std::string KvMatchPanel::statusText () const
{
	const ToneMatchSession& match = session ();
	if (const std::string reason = match.unavailableReason (); !reason.empty ())
		return reason;
	if (match.isFitting ())
		return "Matching...";
	if (const auto side = match.learningSide ())
		return *side == Side::reference ? "Learning the reference: play it" : "Learning the source: play it";
	if (const MatchResult* fit = match.lastFit (); fit && !fit->error.empty ())
		return fit->error;
	if (const MatchResult* fit = standingFit ())
	{
		char text[64];
		// One decimal: a residualDb of 1.23 reads "Matched: 1.2 dB RMS left".
		std::snprintf (text, sizeof (text), "Matched: %.1f dB RMS left", fit->residualDb);
		return text;
	}
	if (const std::string blocker = match.matchBlocker (); !blocker.empty ())
		return blocker;
	if (match.wasFitDropped ())
		return "Editor closed mid-match: press Match";
	return "Ready: press Match";
}

const MatchResult* KvMatchPanel::standingFit () const
{
	// Every parameter but bypass must match the fit's value within 1e-9 normalized; an undo or
	// edit that moves any one returns null, which removes the status line's result and the
	// overlay's fitted curve.
	const MatchResult* fit = session ().lastFit ();
	if (!fit || !fit->error.empty ())
		return nullptr;
	// Bypass is a comparison, not a change of the settings.
	for (const ParamSpec& entry : parameterTable ())
		if (entry.id != ParamIds::kBypass &&
		    std::fabs (controller.getParamNormalized (entry.id) - parameterValue (fit->params, entry.id)) > 1e-9)
			return nullptr;
	return fit;
}

std::string KvMatchPanel::timeText (Side side) const
{
	char text[24];
	std::snprintf (text, sizeof (text), "%.1f s", session ().learnedSeconds (side));
	return text;
}

void KvMatchPanel::onIdle ()
{
	ToneMatchSession& match = session ();
	// Read before tick, so every idle during a fit redraws, including the idle at which it ends,
	// even if tick reports nothing.
	const bool fitting = match.isFitting ();
	bool changed = match.tick ();
	if (const MatchResult* fit = match.collectFit ())
	{
		// A failed fit applies nothing; the status line then shows its error.
		if (fit->error.empty ())
			controller.applyGesture (fit->params);
		changed = true;
	}
	// The status line follows the end of a fit and the settings (an undo takes a fit back), the
	// meter and times follow the input.
	if (open && statusText () != drawnStatus)
		changed = true;
	if (changed || fitting)
	{
		invalid ();
		// The display redraws too, so the overlay's spectra and curve follow.
		if (open && display)
			display->invalid ();
	}
}

bool KvMatchPanel::handleAt (const CPoint& where) const
{
	// False without a display; bandAt is given the point in the panel's parent coordinates.
	return display && display->bandAt (where) != KvResponseDisplay::kNoBand;
}

CMouseEventResult KvMatchPanel::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	// The display's handles stay above the panel: a press on one is the display's.
	if (handleAt (where))
	{
		const CMouseEventResult result = display->onMouseDown (where, buttons);
		// forwarding is set only when the display wants the drag; any result other than
		// not-handled ends the press here, and not-handled falls through to the panel's parts.
		forwarding = result == kMouseEventHandled;
		if (result != kMouseEventNotHandled)
			return result;
	}
	// Other buttons are taken but do nothing.
	if (!buttons.isLeftButton ())
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	// The first part under the point that is enabled gets the press; a disabled part under it is
	// passed over.
	for (const Part part : {Part::toggle, Part::learnReference, Part::learnSource, Part::match, Part::clear})
		if (partRect (part).pointInside (where) && isEnabled (part))
		{
			press (part);
			break;
		}
	// The drawer is the panel's own: clicks on it never reach the display below.
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult KvMatchPanel::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	// A drag begun on a handle, or a hover that shows a handle's read-out.
	if (display && (forwarding || buttons.getButtonState () == 0))
		return display->onMouseMoved (where, buttons);
	return kMouseEventNotHandled;
}

CMouseEventResult KvMatchPanel::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (!forwarding || !display)
		return kMouseEventNotHandled;
	forwarding = false;
	return display->onMouseUp (where, buttons);
}

CMouseEventResult KvMatchPanel::onMouseCancel ()
{
	if (!forwarding || !display)
		return kMouseEventNotHandled;
	forwarding = false;
	return display->onMouseCancel ();
}

CMouseEventResult KvMatchPanel::onMouseExited (CPoint& where, const CButtonState& buttons)
{
	// Passed to the display whenever there is one, as hovers are.
	return display ? display->onMouseExited (where, buttons) : kMouseEventNotHandled;
}

bool KvMatchPanel::onWheel (const CPoint& where, const float& distance, const CButtonState& buttons)
{
	// Only over a handle; elsewhere false, so the notch is not the panel's.
	return handleAt (where) && display->onWheel (where, distance, buttons);
}

void KvMatchPanel::press (Part part)
{
	ToneMatchSession& match = session ();
	switch (part)
	{
		// Returns early: setOpen resizes with invalidation and updates the overlay itself.
		case Part::toggle: setOpen (!open); return;
		case Part::learnReference: toggleLearning (Side::reference); break;
		case Part::learnSource: toggleLearning (Side::source); break;
		case Part::match:
		{
			// What was learned so far is what the fit sees.
			match.stopLearning ();
			MatchOptions options;
			// The controller's current settings go with the request as options.current.
			options.current = controller.normalizedRecord ();
			match.startMatch (options);
			break;
		}
		case Part::clear: match.clear (); break;
	}
	invalid ();
	if (display)
		display->invalid ();
}

void KvMatchPanel::toggleLearning (Side side)
{
	ToneMatchSession& match = session ();
	// Pressing the side being learned stops it; pressing the other side starts that side.
	if (match.learningSide () == side)
		match.stopLearning ();
	else
		match.startLearning (side);
}

void KvMatchPanel::drawButton (CDrawContext& context, Part part, bool lit, const CColor* swatch)
{
	const CRect rect = partRect (part);
	const bool enabled = isEnabled (part);
	context.setFillColor (lit ? style.on : style.off);
	context.drawRoundRect (rect, 3., kDrawFilled);
	// A disabled, unlit part draws its text in the dim colour at alpha 150.
	context.setFontColor (enabled || lit ? style.text : withAlpha (style.dim, 150));
	CRect label = rect;
	if (swatch)
	{
		// The colour the side's spectrum is drawn in over the display.
		const CCoord middle = (rect.top + rect.bottom) / 2.;
		context.setFillColor (*swatch);
		// A swatch 10 wide and 3 high, 5 in from the left; the label moves right by 14 to clear
		// it.
		context.drawRect (CRect (rect.left + 5., middle - 1.5, rect.left + 15., middle + 1.5), kDrawFilled);
		label.left += 14.;
	}
	// Indexed by the enum's value, so kPartTitles must keep Part's order.
	context.drawString (kPartTitles[static_cast<size_t> (part)], label);
}

void KvMatchPanel::drawSideRow (CDrawContext& context, Side side)
{
	const ToneMatchSession& match = session ();
	const bool learning = match.learningSide () == side;
	const bool reference = side == Side::reference;
	const Part part = reference ? Part::learnReference : Part::learnSource;
	drawButton (context, part, learning, reference ? &style.reference : &style.source);
	const CRect button = partRect (part);
	const CRect time (button.right + 6., button.top, button.right + 6. + kTimeWidth, button.bottom);
	context.setFontColor (match.hasLearned (side) || learning ? style.text : style.dim);
	context.drawString (timeText (side), time, kRightText);
	if (!learning)
		return;
	// The input meter: RMS of the input arriving, from kMeterLowDb to 0 dBFS.
	const CCoord middle = (button.top + button.bottom) / 2.;
	// The meter runs from 6 past the time column to kPad short of the view's right edge.
	const CRect meter (time.right + 6., middle - kMeterHeight / 2., getViewSize ().right - kPad, middle + kMeterHeight / 2.);
	context.setFillColor (style.well);
	context.drawRect (meter, kDrawFilled);
	// -60 dB gives 0, -30 gives 0.5, 0 gives 1; louder clamps to 1, quieter than -60 draws
	// nothing.
	const double share = std::clamp ((match.inputLevelDb () - kMeterLowDb) / -kMeterLowDb, 0.0, 1.0);
	if (share > 0.0)
	{
		context.setFillColor (reference ? style.reference : style.source);
		context.drawRect (CRect (meter.left, meter.top, meter.left + share * meter.getWidth (), meter.bottom), kDrawFilled);
	}
}

void KvMatchPanel::draw (CDrawContext* context)
{
	context->setFont (style.font);
	context->setLineWidth (1.);
	if (open)
	{
		const CRect& size = getViewSize ();
		// The drawer starts under the switch and the gap, leaving the switch's row for the switch.
		const CRect drawer (size.left, size.top + kToggleHeight + kDrawerGap, size.right, size.bottom);
		context->setFillColor (style.background);
		context->drawRoundRect (drawer, 4., kDrawFilled);
		context->setFrameColor (style.frame);
		context->drawRoundRect (drawer, 4., kDrawStroked);
		context->setFontColor (style.dim);
		context->drawString (kLearnsFrom,
		                     CRect (size.left + kPad, drawer.top + kDrawerInset, size.right - kPad,
		                            drawer.top + kDrawerInset + kRowHeight),
		                     kLeftText);
		drawSideRow (*context, Side::reference);
		drawSideRow (*context, Side::source);
		// Match is lit while the fit runs.
		drawButton (*context, Part::match, session ().isFitting (), nullptr);
		drawButton (*context, Part::clear, false, nullptr);
		// The fitted curve's colour, beside the buttons.
		const CRect clear = partRect (Part::clear);
		const CCoord middle = (clear.top + clear.bottom) / 2.;
		context->setFillColor (style.fit);
		context->drawRect (CRect (clear.right + 10., middle - 1., clear.right + 20., middle + 1.), kDrawFilled);
		context->setFontColor (style.dim);
		context->drawString (kFitLegend, CRect (clear.right + 24., clear.top, size.right - kPad, clear.bottom), kLeftText);
		const CRect status (size.left + kPad, clear.bottom + 4., size.right - kPad, clear.bottom + 4. + kRowHeight);
		// Stored as drawn, so onIdle can tell when the text would change.
		drawnStatus = statusText ();
		context->setFontColor (style.text);
		context->drawString (drawnStatus, status, kLeftText);
	}
	// Drawn last, open or closed, so it lies over the drawer; lit while open.
	drawButton (*context, Part::toggle, open, nullptr);
	// The handles under the panel, and their read-out, stay in sight (and in reach, above).
	if (display)
		display->drawMarksWithin (*context, getViewSize ());
}

void KvMatchPanel::drawSpectrum (CDrawContext& context, const ResponseAxes& axes, Side side)
{
	const ToneMatchSession& match = session ();
	if (!match.hasLearned (side))
		return;
	const int columns = axes.columnCount ();
	// Negative counts give empty vectors; both vectors are kept between draws so they are reused,
	// not allocated each time.
	columnHz.resize (static_cast<size_t> (std::max (columns, 0)));
	columnDb.resize (columnHz.size ());
	for (int column = 0; column < columns; ++column)
		columnHz[static_cast<size_t> (column)] = axes.hzForColumn (column);
	match.learned (side).readCurve (SpectrumChannel::input, columnHz.data (), columnHz.size (), columnDb.data ());
	context.setFrameColor (side == Side::reference ? style.reference : style.source);
	// Starts at 1, so each segment joins the previous column's level to this one's, half a column
	// either side of the boundary; one column draws nothing.
	for (size_t column = 1; column < columnDb.size (); ++column)
		context.drawLine (CPoint (axes.left + double (column) - 0.5, KvAnalyzerDisplay::yForLevel (axes, columnDb[column - 1])),
		                  CPoint (axes.left + double (column) + 0.5, KvAnalyzerDisplay::yForLevel (axes, columnDb[column])));
}

void KvMatchPanel::drawOverlay (CDrawContext& context, const ResponseAxes& axes)
{
	context.setLineWidth (1.5);
	// The source first, so the reference lies on top where they cross.
	drawSpectrum (context, axes, Side::source);
	drawSpectrum (context, axes, Side::reference);
	const MatchResult* fit = standingFit ();
	if (!fit)
		return;
	// The fitted curve on the display's own dB axis, between its points within the axis.
	context.setFrameColor (style.fit);
	// Bounded by the shorter of the two arrays.
	for (size_t i = 1; i < fit->frequencies.size () && i < fit->fittedDb.size (); ++i)
	{
		const double from = fit->frequencies[i - 1];
		const double to = fit->frequencies[i];
		// Only segments wholly below lowHz or above highHz are skipped; one crossing an edge is
		// drawn whole.
		if (to < axes.lowHz || from > axes.highHz)
			continue;
		context.drawLine (CPoint (axes.xForHz (from), axes.yForDb (fit->fittedDb[i - 1])),
		                  CPoint (axes.xForHz (to), axes.yForDb (fit->fittedDb[i])));
	}
}

} // namespace kv
