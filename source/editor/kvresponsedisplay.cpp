// The response display's state: listening to the parameters and the rate, the curves computed
// by the engine, the axes, hit testing and the mappings from positions to parameter values.
#include "editor/kvresponsedisplay.h"

#include "controller/plugcontroller.h"
#include "engine/magnituderesponse.h"
#include "params/parameters.h"

#include "base/source/updatehandler.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

KvResponseDisplay::KvResponseDisplay (const CRect& size, PlugController& controller,
                                      const ResponseDisplayStyle& style)
: CView (size), controller (controller), style (style),
  listener (Steinberg::owned (new ChangeListener ([this] { somethingChanged (); })))
{
	// Every parameter and the processor's rate reach the curve, from the host, a state load, a
	// knob or this display alike. Change notifications reach dependents only through an update
	// handler, which the editor makes too.
	Steinberg::UpdateHandler::instance ();
	// Each parameter found is kept in watchedParameters so the destructor removes the listener
	// from these same objects.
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
	// Any drag still in progress is ended before the listeners are removed.
	endDrag ();
	for (const auto& parameter : watchedParameters)
		parameter->removeDependent (listener);
	controller.removeDependent (listener);
}

void KvResponseDisplay::somethingChanged ()
{
	// Only marks the curves stale and asks for a redraw; the work waits for the next refreshCurves
	// call, so a burst of changes costs one recomputation.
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
	// The plot is inset by the label column at the left, the label row at the bottom and kPlotPad
	// at the top and right: a view spanning 0 to 400 by 0 to 200 gives a plot of x 30 to 391 and y
	// 9 to 183.
	const ResponseAxes newAxes = ResponseAxes::forPlot (size.left + kLabelColumn, size.top + kPlotPad,
	                                                    size.right - kPlotPad, size.bottom - kLabelRow, rate);
	// Only a new rate, horizontal extent or top frequency moves the columns' frequencies; a change
	// of height alone keeps them.
	const bool newColumns = rate != sampleRate || newAxes.left != axes.left || newAxes.right != axes.right ||
	                        newAxes.highHz != axes.highHz;
	axes = newAxes;
	sampleRate = rate;
	if (newColumns)
	{
		// A negative column count becomes zero, leaving every curve empty.
		const int columns = std::max (axes.columnCount (), 0);
		columnHz.resize (columns);
		for (int column = 0; column < columns; ++column)
			columnHz[column] = axes.hzForColumn (column);
		for (auto& curve : bandDb)
			curve.assign (columns, 0.0);
		totalDb.assign (columns, 0.0);
		// Clearing every valid flag forces computeBandCurve to recompute each band against the new
		// columns.
		std::fill (std::begin (curveValid), std::end (curveValid), false);
	}

	const PlugParams record = controller.normalizedRecord ();
	engine.updateCoefficients (record, sampleRate);
	bypassed = record.bypass;
	for (int band = 0; band < kNumBands; ++band)
		computeBandCurve (band);

	// The total is the sum of the playing bands' dB values, since multiplying the bands'
	// magnitudes adds their logarithms.
	std::fill (totalDb.begin (), totalDb.end (), 0.0);
	for (int band = 0; band < kNumBands; ++band)
		if (bandPlays[band])
			for (size_t column = 0; column < totalDb.size (); ++column)
				totalDb[column] += bandDb[band][column];
	// Under Bypass the shown curve is flat while the band curves and the total stay computed.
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
	// The band is skipped when its playing state is unchanged, its curve is valid, and either it
	// is silent or its coefficients match exactly; a silent band keeps its zeros whatever its
	// coefficients do.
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
	// Each getter refreshes first, so a reader never sees curves or axes older than the last
	// change.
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
	// An index out of range is clamped: -1 reads band 0, and any index past the end reads the last
	// band.
	return bandDb[std::clamp (band, 0, kNumBands - 1)];
}

CPoint KvResponseDisplay::handleCentre (int band)
{
	refreshCurves ();
	const double x = axes.xForHz (engine.slotFrequency[band]);
	const double y = axes.yForDb (engine.slotGain[band] * engine.rangeFactor);
	// The clamp keeps a handle inside the plot even when its frequency or scaled gain lies beyond
	// the axes.
	return CPoint (std::clamp (x, axes.left, axes.right), std::clamp (y, axes.top, axes.bottom));
}

//------------------------------------------------------------------------
// Hit testing and mappings

int KvResponseDisplay::bandAt (const CPoint& where)
{
	int nearest = kNoBand;
	// Starting at the grab radius admits only handles within 11 units; with <= a later band wins a
	// tie with an earlier one.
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
	// The position goes to hertz through the axes, then through the parameter's own mapping,
	// clamped into 0 to 1.
	return std::clamp (parameter->toNormalized (getAxes ().hzForX (x)), 0.0, 1.0);
}

double KvResponseDisplay::gainValueAt (int band, double y)
{
	const ParamID id = ParamIds::gain (band);
	auto* parameter = controller.getParameterObject (id);
	// With Range at 0, or without the parameter object, the present normalized gain comes back
	// unchanged.
	if (!parameter || controller.getParamNormalized (ParamIds::kRange) <= 0.0)
		return controller.getParamNormalized (id);
	const double shownDb = getAxes ().dbForY (y);
	// The shown dB is divided by rangeFactor to give the gain the parameter holds: with a
	// rangeFactor of 0.5, a point at -6 dB means a gain of -12 dB.
	return std::clamp (parameter->toNormalized (shownDb / engine.rangeFactor), 0.0, 1.0);
}

} // namespace kv
