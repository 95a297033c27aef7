// The response display's drawing, in layers: background, grid and labels; the layer behind the
// curve; band fills; the total curve; what a subclass draws over it; handles and their names;
// the read-out. Names and read-out are placed first, clear of each other, of the curve and of
// what the subclass draws.
#include "editor/kvresponsedisplay.h"

#include "controller/plugcontroller.h"
#include "editor/withalpha.h"
#include "params/parameters.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

namespace {

constexpr uint8_t kFillAlpha = 60;
constexpr uint8_t kDimmedCurveAlpha = 90;    // the curve under Bypass
constexpr uint8_t kDimmedHandleAlpha = 160;  // the handles under Bypass
constexpr uint8_t kReadoutAlpha = 235;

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

void KvResponseDisplay::draw (CDrawContext* context)
{
	refreshCurves ();
	drawStaticLayer (*context);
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
	placeMarks (*context);
	drawOverCurve (*context);
	for (int band = 0; band < kNumBands; ++band)
		drawHandle (*context, band);
	drawHandleNames (*context);
	drawReadout (*context);
}

void KvResponseDisplay::drawMarksWithin (CDrawContext& context, const CRect& area)
{
	// Everything a handle draws: its circle and the listen ring around it.
	const CCoord reach = kHandleRadius + 8.;
	for (int band = 0; band < kNumBands; ++band)
	{
		const CPoint centre = handleCentre (band);
		if (area.rectOverlap (CRect (centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach)))
			drawHandle (context, band);
	}
	if (readoutBox.rectOverlap (area))
		drawReadout (context);
}

std::vector<CRect> KvResponseDisplay::markAreas ()
{
	std::vector<CRect> areas;
	for (int band = 0; band < kNumBands; ++band)
	{
		const CPoint centre = handleCentre (band);
		areas.emplace_back (centre.x - kHandleRadius, centre.y - kHandleRadius, centre.x + kHandleRadius,
		                    centre.y + kHandleRadius);
	}
	if (!readoutBox.isEmpty ())
		areas.push_back (readoutBox);
	return areas;
}

std::vector<CPoint> KvResponseDisplay::curvePoints () const
{
	// Values far outside the plot are held just beyond it, so steep flanks stay lines.
	std::vector<CPoint> points;
	points.reserve (shownDb.size ());
	for (size_t column = 0; column < shownDb.size (); ++column)
		points.emplace_back (axes.left + static_cast<CCoord> (column) + 0.5,
		                     std::clamp (axes.yForDb (shownDb[column]), axes.top - 4., axes.bottom + 4.));
	return points;
}

void KvResponseDisplay::placeMarks (CDrawContext& context)
{
	MarkPlacementInputs inputs;
	inputs.scale = context.getScaleFactor ();
	inputs.keepOut = labelKeepOut (context);
	inputs.curve = curvePoints ();
	inputs.plot = CRect (axes.left, axes.top, axes.right, axes.bottom);
	inputs.hidden = unlabelledArea ();
	for (int band = 0; band < kNumBands; ++band)
		inputs.centres.push_back (handleCentre (band));
	inputs.readoutBand = dragBand != kNoBand ? dragBand : hoverBand;
	if (inputs.readoutBand != kNoBand)
	{
		const int band = inputs.readoutBand;
		inputs.readoutText = std::string (kBandNames[band]) + "   " + valueText (ParamIds::frequency (band)) + "   " +
		                     valueText (ParamIds::gain (band));
		if (hasQ (band))
			inputs.readoutText += "   Q " + valueText (ParamIds::q (band));
	}
	// Placing is a search over many candidates; a redraw for a new spectrum frame moves nothing
	// it depends on.
	if (inputs == placedFrom)
		return;
	placedFrom = inputs;
	std::vector<CRect> keepOut = inputs.keepOut;
	const std::vector<CPoint>& curve = inputs.curve;
	const CRect& plot = inputs.plot;

	// The read-out first: beside its handle, clear of the other handles and what the subclass
	// draws over the plot.
	readoutBox = CRect ();
	readoutText = inputs.readoutText;
	if (inputs.readoutBand != kNoBand)
	{
		context.setFont (style.labelFont);
		std::vector<CRect> obstacles = keepOut;
		for (int band = 0; band < kNumBands; ++band)
			if (band != inputs.readoutBand)
			{
				const CPoint& centre = inputs.centres[band];
				obstacles.emplace_back (centre.x - kHandleRadius, centre.y - kHandleRadius, centre.x + kHandleRadius,
				                        centre.y + kHandleRadius);
			}
		readoutBox = placeReadout (inputs.centres[inputs.readoutBand],
		                           CPoint (context.getStringWidth (readoutText) + 14., 18.), kGrabRadius + 4., plot,
		                           obstacles, curve);
		keepOut.push_back (readoutBox);
	}

	// Then the names, clear of the read-out too; a handle under a panel over the plot has none.
	std::vector<LabelledHandle> handles (kNumBands);
	context.setFont (style.handleFont);
	for (int band = 0; band < kNumBands; ++band)
		handles[band] = {inputs.centres[band], context.getStringWidth (kBandNames[band]),
		                 !inputs.hidden.pointInside (inputs.centres[band])};
	shownLabels = placeHandleLabels (handles, plot, axes.yForDb (0.0), keepOut, {kHandleRadius, kHandleLabelHeight},
	                                 curve);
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

void KvResponseDisplay::drawStaticLayer (CDrawContext& context)
{
	const double scale = context.getScaleFactor ();
	const CPoint offset = context.getOffset ();
	const CRect& size = getViewSize ();
	// The view's pixels, as the context maps it; a layer serves only a view on whole pixels (its
	// edges then blend with nothing beneath).
	const CRect pixels ((size.left + offset.x) * scale, (size.top + offset.y) * scale, (size.right + offset.x) * scale,
	                    (size.bottom + offset.y) * scale);
	const bool whole = pixels.left == std::floor (pixels.left) && pixels.top == std::floor (pixels.top) &&
	                   pixels.right == std::floor (pixels.right) && pixels.bottom == std::floor (pixels.bottom);
	if (!whole || pixels.isEmpty ())
	{
		drawGrid (context);
		return;
	}
	const std::vector<double> key {scale,     offset.x,   offset.y,  size.left,   size.top,   size.right,
	                               size.bottom, axes.left, axes.top, axes.right, axes.bottom, axes.highHz};
	if (key != staticLayerKey)
	{
		staticLayerKey = key;
		staticLayer.resize (static_cast<int> (pixels.getWidth ()), static_cast<int> (pixels.getHeight ()));
		CDrawContext layer (staticLayer, scale, {}, pixels.getTopLeft ());
		layer.setOffset (offset);
		drawGrid (layer);
	}
	context.drawPixels (staticLayer, pixels.getTopLeft ());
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
		std::vector<CCoord> tops (curve.size ());
		std::vector<CCoord> bottoms (curve.size ());
		for (size_t column = 0; column < curve.size (); ++column)
		{
			const CCoord y = std::clamp (axes.yForDb (curve[column]), axes.top, axes.bottom);
			tops[column] = std::min (y, zero);
			bottoms[column] = std::max (y, zero);
		}
		context.fillColumns (axes.left, 1., tops.data (), bottoms.data (), curve.size ());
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
	context.setFrameColor (bypassed ? withAlpha (style.curve, kDimmedCurveAlpha) : style.curve);
	const std::vector<CPoint> points = curvePoints ();
	for (size_t column = 1; column < points.size (); ++column)
		context.drawLine (points[column - 1], points[column]);
	context.restoreGlobalState ();
}

void KvResponseDisplay::drawHandle (CDrawContext& context, int band)
{
	const CPoint centre = handleCentre (band);
	const CRect circle (centre.x - kHandleRadius, centre.y - kHandleRadius, centre.x + kHandleRadius,
	                    centre.y + kHandleRadius);
	const bool on = engine.slotEnabled[band] != 0;
	context.setLineWidth (2.);
	context.setFrameColor (handleColour (band));
	context.setFillColor (on ? handleColour (band) : style.background);
	context.drawEllipse (circle, on ? kDrawFilled : kDrawFilledAndStroked);
	if (band == dragBand || band == hoverBand)
	{
		context.setFrameColor (style.curve);
		context.drawEllipse (CRect (circle).extend (2., 2.), kDrawStroked);
	}
	// The band heard on its own wears a second ring in its colour.
	if (band == controller.getListenedBand ())
	{
		context.setFrameColor (handleColour (band));
		context.drawEllipse (CRect (circle).extend (6., 6.), kDrawStroked);
	}
}

void KvResponseDisplay::drawHandleNames (CDrawContext& context)
{
	// Names are drawn after every handle, so that no handle covers one; a cut's hangs below it.
	context.setFont (style.handleFont);
	for (const HandleLabel& label : shownLabels)
		for (size_t name = 0; name < label.handles.size (); ++name)
		{
			const int band = label.handles[name];
			context.setFontColor (handleColour (band));
			context.drawString (kBandNames[band],
			                    CRect (label.nameLefts[name], label.box.top, label.box.right, label.box.bottom), kLeftText);
		}
}

std::vector<CRect> KvResponseDisplay::labelKeepOut (CDrawContext&)
{
	return {};
}

CRect KvResponseDisplay::unlabelledArea () const
{
	return {};
}

void KvResponseDisplay::drawOverCurve (CDrawContext&)
{
}

CColor KvResponseDisplay::handleColour (int band) const
{
	return bypassed ? withAlpha (style.bands[band], kDimmedHandleAlpha) : style.bands[band];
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

void KvResponseDisplay::drawReadout (CDrawContext& context)
{
	if (readoutBox.isEmpty ())
		return;
	context.setFont (style.labelFont);
	context.setFillColor (withAlpha (style.readoutBack, kReadoutAlpha));
	context.drawRoundRect (readoutBox, 4., kDrawFilled);
	context.setFontColor (style.curve);
	context.drawString (readoutText, readoutBox, kCenterText);
}

} // namespace kv
