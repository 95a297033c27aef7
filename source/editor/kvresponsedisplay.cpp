#include "editor/kvresponsedisplay.h"

#include "controller/plugcontroller.h"
#include "engine/magnituderesponse.h"
#include "params/parameters.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/utf8.h"

#include "base/source/updatehandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

namespace {

// Room around the plot for the axis labels, in view units.
constexpr CCoord kLabelColumn = 30.;
constexpr CCoord kLabelRow = 17.;
constexpr CCoord kPlotPad = 9.;

constexpr const char* kBandNames[kNumBands] = {"LF", "MF1", "MF2", "MF3", "MF4", "HF"};

constexpr uint8_t kFillAlpha = 60;
constexpr uint8_t kDimmedAlpha = 90;

CColor withAlpha (CColor color, uint8_t alpha)
{
	color.alpha = alpha;
	return color;
}

bool hasQ (int band)
{
	return band != kLowShelfBand && band != kHighShelfBand;
}

std::string frequencyLabel (double hz)
{
	char text[16];
	if (hz >= 1000.0)
		std::snprintf (text, sizeof (text), "%gk", hz / 1000.0);
	else
		std::snprintf (text, sizeof (text), "%g", hz);
	return text;
}

} // namespace

void PLUGIN_API KvResponseDisplay::ChangeListener::update (Steinberg::FUnknown*, Steinberg::int32 message)
{
	if (message == kChanged)
		display.somethingChanged ();
}

KvResponseDisplay::KvResponseDisplay (const CRect& size, PlugController& controller,
                                      const ResponseDisplayStyle& style)
: CView (size), controller (controller), style (style),
  listener (Steinberg::owned (new ChangeListener (*this)))
{
	// Every parameter and the processor's rate reach the curve, from the host, a state load, a
	// knob or this display alike. Change notifications reach dependents only through an update
	// handler, which the editor makes too.
	Steinberg::UpdateHandler::instance ();
	for (const ParamSpec& entry : parameterTable ())
		if (auto* parameter = controller.getParameterObject (entry.id))
		{
			parameter->addDependent (listener);
			watchedParameters.emplace_back (parameter);
		}
	controller.addDependent (listener);
}

KvResponseDisplay::~KvResponseDisplay () noexcept
{
	endDrag ();
	for (const auto& parameter : watchedParameters)
		parameter->removeDependent (listener);
	controller.removeDependent (listener);
}

void KvResponseDisplay::somethingChanged ()
{
	stale = true;
	invalid ();
}

void KvResponseDisplay::setViewSize (const CRect& newSize, bool doInvalid)
{
	CView::setViewSize (newSize, doInvalid);
	stale = true;
}

void KvResponseDisplay::setBehindCurveLayer (Layer layer)
{
	behindCurve = std::move (layer);
	invalid ();
}

//------------------------------------------------------------------------
// Curves

bool KvResponseDisplay::refreshCurves ()
{
	if (!stale)
		return false;
	stale = false;

	const double rate = controller.getProcessorSampleRate ();
	const CRect& size = getViewSize ();
	const ResponseAxes newAxes = ResponseAxes::forPlot (size.left + kLabelColumn, size.top + kPlotPad,
	                                                    size.right - kPlotPad, size.bottom - kLabelRow, rate);
	const bool newColumns = rate != sampleRate || newAxes.left != axes.left || newAxes.right != axes.right ||
	                        newAxes.highHz != axes.highHz;
	axes = newAxes;
	sampleRate = rate;
	if (newColumns)
	{
		const int columns = std::max (axes.columnCount (), 0);
		columnHz.resize (columns);
		for (int column = 0; column < columns; ++column)
			columnHz[column] = axes.hzForColumn (column);
		for (auto& curve : bandDb)
			curve.assign (columns, 0.0);
		totalDb.assign (columns, 0.0);
		std::fill (std::begin (curveValid), std::end (curveValid), false);
	}

	const PlugParams record = controller.normalizedRecord ();
	engine.updateCoefficients (record, sampleRate);
	bypassed = record.bypass;
	for (int band = 0; band < kNumBands; ++band)
		computeBandCurve (band);

	std::fill (totalDb.begin (), totalDb.end (), 0.0);
	for (int band = 0; band < kNumBands; ++band)
		if (bandPlays[band])
			for (size_t column = 0; column < totalDb.size (); ++column)
				totalDb[column] += bandDb[band][column];
	if (bypassed)
		shownDb.assign (totalDb.size (), 0.0);
	else
		shownDb = totalDb;
	return true;
}

void KvResponseDisplay::computeBandCurve (int band)
{
	// The slot the processor runs for the band's left channel; the right one is the same.
	const bool plays = engine.isSlotActive (band);
	const BiquadCoefficients set = engine.coefficients (band);
	const bool sameSet = set.b0 == curveCoefficients[band].b0 && set.b1 == curveCoefficients[band].b1 &&
	                     set.b2 == curveCoefficients[band].b2 && set.a1 == curveCoefficients[band].a1 &&
	                     set.a2 == curveCoefficients[band].a2;
	if (plays == bandPlays[band] && curveValid[band] && (!plays || sameSet))
		return;
	bandPlays[band] = plays;
	curveCoefficients[band] = set;
	curveValid[band] = true;
	std::vector<double>& curve = bandDb[band];
	for (size_t column = 0; column < curve.size (); ++column)
		curve[column] = plays ? 20.0 * std::log10 (magnitudeResponse (set, columnHz[column], sampleRate)) : 0.0;
}

const ResponseAxes& KvResponseDisplay::getAxes ()
{
	refreshCurves ();
	return axes;
}

double KvResponseDisplay::getSampleRate ()
{
	refreshCurves ();
	return sampleRate;
}

const std::vector<double>& KvResponseDisplay::getShownCurve ()
{
	refreshCurves ();
	return shownDb;
}

const std::vector<double>& KvResponseDisplay::getBandCurve (int band)
{
	refreshCurves ();
	return bandDb[std::clamp (band, 0, kNumBands - 1)];
}

CPoint KvResponseDisplay::handleCentre (int band)
{
	refreshCurves ();
	const double x = axes.xForHz (engine.slotFrequency[band]);
	const double y = axes.yForDb (engine.slotGain[band] * engine.rangeFactor);
	return CPoint (std::clamp (x, axes.left, axes.right), std::clamp (y, axes.top, axes.bottom));
}

//------------------------------------------------------------------------
// Hit testing and mappings

int KvResponseDisplay::bandAt (const CPoint& where)
{
	int nearest = kNoBand;
	double nearestDistance = kGrabRadius;
	for (int band = 0; band < kNumBands; ++band)
	{
		const CPoint centre = handleCentre (band);
		const double distance = std::hypot (where.x - centre.x, where.y - centre.y);
		if (distance <= nearestDistance)
		{
			nearest = band;
			nearestDistance = distance;
		}
	}
	return nearest;
}

bool KvResponseDisplay::parameterAt (const CPoint& where, ParamID& id)
{
	const int band = bandAt (where);
	if (band == kNoBand)
		return false;
	id = ParamIds::gain (band);
	return true;
}

double KvResponseDisplay::frequencyValueAt (int band, double x)
{
	auto* parameter = controller.getParameterObject (ParamIds::frequency (band));
	if (!parameter)
		return 0.0;
	return std::clamp (parameter->toNormalized (getAxes ().hzForX (x)), 0.0, 1.0);
}

double KvResponseDisplay::gainValueAt (int band, double y)
{
	const ParamID id = ParamIds::gain (band);
	auto* parameter = controller.getParameterObject (id);
	if (!parameter || controller.getParamNormalized (ParamIds::kRange) <= 0.0)
		return controller.getParamNormalized (id);
	const double shownDb = getAxes ().dbForY (y);
	return std::clamp (parameter->toNormalized (shownDb / engine.rangeFactor), 0.0, 1.0);
}

//------------------------------------------------------------------------
// Drawing: background, grid and labels; the layer behind the curve; band fills; the total
// curve; handles; the read-out.

void KvResponseDisplay::draw (CDrawContext* context)
{
	refreshCurves ();
	drawGrid (*context);
	if (behindCurve)
	{
		context->saveGlobalState ();
		context->setClipRect (CRect (axes.left, axes.top, axes.right, axes.bottom));
		behindCurve (*context, axes);
		context->restoreGlobalState ();
	}
	if (!bypassed)
		drawBandFills (*context);
	drawCurve (*context);
	drawHandles (*context);
	const int readoutBand = dragBand != kNoBand ? dragBand : hoverBand;
	if (readoutBand != kNoBand)
		drawReadout (*context, readoutBand);
}

void KvResponseDisplay::drawGrid (CDrawContext& context)
{
	const CRect& size = getViewSize ();
	// A plain rectangle: an opaque aligned fill writes pixels without blending them.
	context.setFillColor (style.background);
	context.drawRect (size, kDrawFilled);

	context.setLineWidth (1.);
	context.setFont (style.labelFont);
	context.setFontColor (style.label);
	for (const double hz : ResponseAxes::kGridHz)
	{
		if (hz > axes.highHz)
			continue;
		const CCoord x = std::round (axes.xForHz (hz)) + 0.5;
		context.setFrameColor (style.grid);
		context.drawLine (CPoint (x, axes.top), CPoint (x, axes.bottom));
		// The labels at the ends of the axis stand inside the display.
		CRect label (x - 20., axes.bottom + 2., x + 20., size.bottom);
		CHoriTxtAlign align = kCenterText;
		if (label.left < size.left + kLabelColumn / 2.)
		{
			label = CRect (x - 3., label.top, x + 40., label.bottom);
			align = kLeftText;
		}
		else if (label.right > size.right)
		{
			label = CRect (x - 40., label.top, x + 3., label.bottom);
			align = kRightText;
		}
		context.drawString (frequencyLabel (hz), label, align);
	}
	for (double db = -ResponseAxes::kDbSpan; db <= ResponseAxes::kDbSpan; db += ResponseAxes::kGridDbStep)
	{
		const CCoord y = std::round (axes.yForDb (db)) + 0.5;
		context.setFrameColor (db == 0.0 ? style.label : style.grid);
		context.drawLine (CPoint (axes.left, y), CPoint (axes.right, y));
		char text[16];
		std::snprintf (text, sizeof (text), "%+g", db);
		context.drawString (db == 0.0 ? "0" : text, CRect (size.left, y - 7., axes.left - 4., y + 7.), kRightText);
	}
}

void KvResponseDisplay::drawBandFills (CDrawContext& context)
{
	context.saveGlobalState ();
	context.setClipRect (CRect (axes.left, axes.top, axes.right, axes.bottom));
	const CCoord zero = axes.yForDb (0.0);
	for (int band = 0; band < kNumBands; ++band)
	{
		if (!bandPlays[band])
			continue;
		context.setFillColor (withAlpha (style.bands[band], kFillAlpha));
		const std::vector<double>& curve = bandDb[band];
		for (size_t column = 0; column < curve.size (); ++column)
		{
			const CCoord y = std::clamp (axes.yForDb (curve[column]), axes.top, axes.bottom);
			const CCoord x = axes.left + static_cast<CCoord> (column);
			context.drawRect (CRect (x, std::min (y, zero), x + 1., std::max (y, zero)), kDrawFilled);
		}
	}
	context.restoreGlobalState ();
}

void KvResponseDisplay::drawCurve (CDrawContext& context)
{
	if (shownDb.empty ())
		return;
	context.saveGlobalState ();
	context.setClipRect (CRect (axes.left, axes.top, axes.right, axes.bottom));
	context.setLineWidth (2.);
	context.setFrameColor (bypassed ? withAlpha (style.curve, kDimmedAlpha) : style.curve);
	// Values far outside the plot are held just beyond it, so steep flanks stay lines.
	auto pointAt = [this] (size_t column) {
		const CCoord y = std::clamp (axes.yForDb (shownDb[column]), axes.top - 4., axes.bottom + 4.);
		return CPoint (axes.left + static_cast<CCoord> (column) + 0.5, y);
	};
	CPoint previous = pointAt (0);
	for (size_t column = 1; column < shownDb.size (); ++column)
	{
		const CPoint next = pointAt (column);
		context.drawLine (previous, next);
		previous = next;
	}
	context.restoreGlobalState ();
}

void KvResponseDisplay::drawHandles (CDrawContext& context)
{
	context.setFont (style.handleFont);
	for (int band = 0; band < kNumBands; ++band)
	{
		const CPoint centre = handleCentre (band);
		const CRect circle (centre.x - kHandleRadius, centre.y - kHandleRadius, centre.x + kHandleRadius,
		                    centre.y + kHandleRadius);
		const bool on = engine.slotEnabled[band] != 0;
		const CColor colour = bypassed ? withAlpha (style.bands[band], 160) : style.bands[band];
		context.setLineWidth (2.);
		context.setFrameColor (colour);
		if (on)
		{
			context.setFillColor (colour);
			context.drawEllipse (circle, kDrawFilled);
			if (band == dragBand || band == hoverBand)
			{
				context.setFrameColor (style.curve);
				context.drawEllipse (CRect (circle).extend (2., 2.), kDrawStroked);
			}
		}
		else
		{
			context.setFillColor (style.background);
			context.drawEllipse (circle, kDrawFilledAndStroked);
		}
		// The name sits on the side away from the 0 dB line (a cut's below its handle), and
		// inside the plot near its edges.
		const CCoord above = centre.y - kHandleRadius - 15.;
		const CCoord below = centre.y + kHandleRadius + 1.;
		const bool cut = engine.slotGain[band] * engine.rangeFactor < 0.0;
		CCoord labelTop = cut ? below : above;
		if (labelTop < axes.top)
			labelTop = below;
		else if (labelTop + 14. > axes.bottom)
			labelTop = above;
		context.setFontColor (colour);
		context.drawString (kBandNames[band], CRect (centre.x - 20., labelTop, centre.x + 20., labelTop + 14.),
		                    kCenterText);
	}
}

std::string KvResponseDisplay::valueText (ParamID id)
{
	auto* parameter = controller.getParameterObject (id);
	if (!parameter)
		return {};
	Steinberg::Vst::String128 value {};
	parameter->toString (parameter->getNormalized (), value);
	std::u16string units16;
	for (const auto* unit = parameter->getInfo ().units; *unit; ++unit)
		units16 += static_cast<char16_t> (*unit);
	std::u16string value16;
	for (const auto* character = value; *character; ++character)
		value16 += static_cast<char16_t> (*character);
	std::string text = encodeUTF8 (value16);
	if (!units16.empty ())
		text += " " + encodeUTF8 (units16);
	return text;
}

void KvResponseDisplay::drawReadout (CDrawContext& context, int band)
{
	std::string text = std::string (kBandNames[band]) + "   " + valueText (ParamIds::frequency (band)) + "   " +
	                   valueText (ParamIds::gain (band));
	if (hasQ (band))
		text += "   Q " + valueText (ParamIds::q (band));
	context.setFont (style.labelFont);
	const CCoord width = context.getStringWidth (text) + 14.;
	const CPoint centre = handleCentre (band);
	// Beside the handle, on the side with room, and above it unless that leaves the plot.
	CCoord left = centre.x + kGrabRadius + 4.;
	if (left + width > axes.right)
		left = centre.x - kGrabRadius - 4. - width;
	left = std::max (left, axes.left);
	CCoord top = centre.y - 26.;
	if (top < axes.top)
		top = centre.y + 8.;
	const CRect box (left, top, left + width, top + 18.);
	context.setFillColor (withAlpha (style.readoutBack, 235));
	context.drawRoundRect (box, 4., kDrawFilled);
	context.setFontColor (style.curve);
	context.drawString (text, box, kCenterText);
}

void KvResponseDisplay::setHoverBand (int band)
{
	if (band == hoverBand)
		return;
	hoverBand = band;
	invalid ();
}

//------------------------------------------------------------------------
// Edits: every gesture is bracketed by beginEdit and endEdit, as the knobs' are.

void KvResponseDisplay::performEdit (ParamID id, double normalized)
{
	if (normalized == controller.getParamNormalized (id))
		return;
	controller.setParamNormalized (id, normalized);
	controller.performEdit (id, normalized);
}

void KvResponseDisplay::editOnce (ParamID id, double normalized)
{
	controller.beginEdit (id);
	performEdit (id, normalized);
	controller.endEdit (id);
}

CMouseEventResult KvResponseDisplay::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	// The right button is left to the editor (context menus).
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	const int band = bandAt (where);
	if (band == kNoBand)
		return kMouseEventNotHandled;
	endDrag ();

	if (buttons.isDoubleClick ())
	{
		auto* gain = controller.getParameterObject (ParamIds::gain (band));
		if (gain)
			editOnce (ParamIds::gain (band), gain->toNormalized (0.0));
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	if (buttons & (kAlt | kControl))
	{
		const ParamID id = ParamIds::enabled (band);
		editOnce (id, isSwitchOn (controller.getParamNormalized (id)) ? 0.0 : 1.0);
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}

	dragBand = band;
	dragStart = dragPoint = handleCentre (band);
	dragStartFrequency = controller.getParamNormalized (ParamIds::frequency (band));
	dragStartGain = controller.getParamNormalized (ParamIds::gain (band));
	lastMouse = where;
	controller.beginEdit (ParamIds::frequency (band));
	controller.beginEdit (ParamIds::gain (band));
	invalid ();
	return kMouseEventHandled;
}

void KvResponseDisplay::dragTo (const CPoint& where, bool fine)
{
	const double scale = fine ? 1.0 / kFineDragDivisor : 1.0;
	dragPoint.x += (where.x - lastMouse.x) * scale;
	dragPoint.y += (where.y - lastMouse.y) * scale;
	lastMouse = where;

	// A direction the handle has not left keeps its value exactly: a click or a level drag
	// changes nothing else.
	const int band = dragBand;
	const double frequency = dragPoint.x == dragStart.x ? dragStartFrequency : frequencyValueAt (band, dragPoint.x);
	const double gain = dragPoint.y == dragStart.y ? dragStartGain : gainValueAt (band, dragPoint.y);
	performEdit (ParamIds::frequency (band), frequency);
	performEdit (ParamIds::gain (band), gain);

	// Beyond a parameter's range the handle stops; moving back moves it at once.
	auto* frequencyParameter = controller.getParameterObject (ParamIds::frequency (band));
	auto* gainParameter = controller.getParameterObject (ParamIds::gain (band));
	if (frequencyParameter)
		dragPoint.x = std::clamp (dragPoint.x, axes.xForHz (frequencyParameter->toPlain (0.0)),
		                          axes.xForHz (frequencyParameter->toPlain (1.0)));
	if (gainParameter)
		dragPoint.y = std::clamp (dragPoint.y, axes.yForDb (gainParameter->toPlain (1.0) * engine.rangeFactor),
		                          axes.yForDb (gainParameter->toPlain (0.0) * engine.rangeFactor));
}

CMouseEventResult KvResponseDisplay::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (dragBand == kNoBand)
	{
		setHoverBand (bandAt (where));
		return kMouseEventHandled;
	}
	dragTo (where, (buttons & kShift) != 0);
	return kMouseEventHandled;
}

CMouseEventResult KvResponseDisplay::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (dragBand == kNoBand)
		return kMouseEventNotHandled;
	dragTo (where, (buttons & kShift) != 0);
	endDrag ();
	setHoverBand (bandAt (where));
	return kMouseEventHandled;
}

CMouseEventResult KvResponseDisplay::onMouseCancel ()
{
	if (dragBand == kNoBand)
		return kMouseEventNotHandled;
	endDrag ();
	return kMouseEventHandled;
}

CMouseEventResult KvResponseDisplay::onMouseExited (CPoint&, const CButtonState&)
{
	setHoverBand (kNoBand);
	return kMouseEventHandled;
}

void KvResponseDisplay::endDrag ()
{
	if (dragBand == kNoBand)
		return;
	const int band = dragBand;
	dragBand = kNoBand;
	controller.endEdit (ParamIds::frequency (band));
	controller.endEdit (ParamIds::gain (band));
	invalid ();
}

bool KvResponseDisplay::onWheel (const CPoint& where, const float& distance, const CButtonState& buttons)
{
	const int band = bandAt (where);
	if (band == kNoBand || !hasQ (band) || distance == 0.f)
		return false;
	const ParamID id = ParamIds::q (band);
	const double step = kWheelStep * ((buttons & kShift) ? 0.1 : 1.0);
	editOnce (id, std::clamp (controller.getParamNormalized (id) + distance * step, 0.0, 1.0));
	return true;
}

} // namespace kv
