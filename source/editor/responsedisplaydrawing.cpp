// The response display's drawing, in layers: background, grid and labels; the layer behind the
// curve; band fills; the total curve; handles; the read-out.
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
	context.setFrameColor (bypassed ? withAlpha (style.curve, kDimmedCurveAlpha) : style.curve);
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
	const std::vector<CRect> keepOut = labelKeepOut (context);
	std::vector<LabelledHandle> handles (kNumBands);
	context.setFont (style.handleFont);
	for (int band = 0; band < kNumBands; ++band)
	{
		const CPoint centre = handleCentre (band);
		handles[band] = {centre, context.getStringWidth (kBandNames[band])};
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
	// Names are drawn after every handle, so that no handle covers one; a cut's hangs below it.
	const CRect plot (axes.left, axes.top, axes.right, axes.bottom);
	shownLabels = placeHandleLabels (handles, plot, axes.yForDb (0.0), keepOut, {kHandleRadius, kHandleLabelHeight});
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
	context.setFillColor (withAlpha (style.readoutBack, kReadoutAlpha));
	context.drawRoundRect (box, 4., kDrawFilled);
	context.setFontColor (style.curve);
	context.drawString (text, box, kCenterText);
}

} // namespace kv
