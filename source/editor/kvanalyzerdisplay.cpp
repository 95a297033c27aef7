#include "editor/kvanalyzerdisplay.h"

#include "vstgui/lib/cdrawcontext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace kv {

using namespace VSTGUI;

namespace {

const CColor kOutputFill {86, 140, 200, 96};
const CColor kInputLine {205, 210, 218, 150};
const CColor kSwitchOn {86, 140, 200, 220};
const CColor kSwitchOff {58, 64, 74, 255};
const CColor kNoteText {139, 147, 158, 255};
const CColor kSwitchText {221, 225, 230, 255};
constexpr double kScaleStepDb = 20.0;
constexpr const char* kUnavailable = "Analyzer unavailable";

CFontDesc noteFont ()
{
	return CFontDesc (CFontDesc::kDefaultFontName, 10.);
}

double steadySeconds ()
{
	return std::chrono::duration<double> (std::chrono::steady_clock::now ().time_since_epoch ()).count ();
}

} // namespace

KvAnalyzerDisplay::KvAnalyzerDisplay (const CRect& size, PlugController& controller,
                                      const ResponseDisplayStyle& style, std::shared_ptr<AnalyzerFeed> feed)
: KvResponseDisplay (size, controller, style), feed (std::move (feed)), clock (steadySeconds)
{
	setBehindCurveLayer ([this] (CDrawContext& context, const ResponseAxes& axes) { drawSpectrum (context, axes); });
}

KvAnalyzerDisplay::~KvAnalyzerDisplay () noexcept
{
	if (viewing)
		feed->removeViewer ();
}

bool KvAnalyzerDisplay::attached (CView* parent)
{
	if (!KvResponseDisplay::attached (parent))
		return false;
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	updateViewing ();
	return true;
}

bool KvAnalyzerDisplay::removed (CView* parent)
{
	if (CFrame* frame = getFrame ())
		frame->unregisterIdleView (this);
	const bool result = KvResponseDisplay::removed (parent);
	updateViewing ();
	return result;
}

void KvAnalyzerDisplay::setAnalyzerShown (bool state)
{
	if (shown == state)
		return;
	shown = state;
	// Shown again: the next draw reads the levels afresh rather than those taken before.
	columnHz.clear ();
	updateViewing ();
	invalid ();
}

void KvAnalyzerDisplay::updateViewing ()
{
	// While hidden or closed, the processor copies nothing for this display.
	const bool wanted = shown && isAttached () && feed;
	if (wanted == viewing)
		return;
	viewing = wanted;
	if (viewing)
		feed->addViewer ();
	else
		feed->removeViewer ();
}

void KvAnalyzerDisplay::setPacingClock (std::function<double ()> seconds)
{
	clock = std::move (seconds);
}

void KvAnalyzerDisplay::onIdle ()
{
	if (!viewing)
		return;
	if (feed->update ())
		newAnalysis = true;
	takeFrame ();
}

void KvAnalyzerDisplay::readLevels (std::vector<float>& input, std::vector<float>& output) const
{
	input.resize (columnHz.size ());
	output.resize (columnHz.size ());
	const SpectrumAnalyzer& analyzer = feed->analyzer ();
	analyzer.readCurve (SpectrumChannel::input, columnHz.data (), columnHz.size (), input.data ());
	analyzer.readCurve (SpectrumChannel::output, columnHz.data (), columnHz.size (), output.data ());
}

void KvAnalyzerDisplay::takeFrame ()
{
	// Columns come from a draw; until the first one, that draw reads the levels itself.
	const CFrame* frame = getFrame ();
	if (!newAnalysis || columnHz.empty () || !frame || !pacing.shouldLook (clock (), frame->isWindowShown ()))
		return;
	newAnalysis = false;
	readLevels (nextInputDb, nextOutputDb);
	const double dbPerPixel = (kHighestDb - kLowestDb) * pixelWidth / drawnAxes.height ();
	const size_t columns = columnHz.size ();
	if (!AnalyzerPacing::changedVisibly (inputDb.data (), nextInputDb.data (), columns, dbPerPixel, kLowestDb,
	                                     kHighestDb) &&
	    !AnalyzerPacing::changedVisibly (outputDb.data (), nextOutputDb.data (), columns, dbPerPixel, kLowestDb,
	                                     kHighestDb))
		return;
	inputDb.swap (nextInputDb);
	outputDb.swap (nextOutputDb);
	// The spectrum is drawn clipped to the plot.
	invalidRect (CRect (drawnAxes.left, drawnAxes.top, drawnAxes.right, drawnAxes.bottom));
}

std::string KvAnalyzerDisplay::analyzerNote () const
{
	if (!shown)
		return {};
	if (!isAnalyzerAvailable ())
		return kUnavailable;
	char text[48];
	std::snprintf (text, sizeof (text), "tilt +%g dB/oct", SpectrumAnalyzer::kTiltDbPerOctave);
	return text;
}

CRect KvAnalyzerDisplay::switchRect ()
{
	const ResponseAxes& axes = getAxes ();
	return CRect (axes.left + 6., axes.top + 5., axes.left + 66., axes.top + 20.);
}

float KvAnalyzerDisplay::outputLevelAt (int column) const
{
	// The pixel column under the centre of the axes' column.
	const double x = drawnAxes.left + column + 0.5;
	const double pixel = std::floor ((x - firstPixelX) / pixelWidth);
	return column >= 0 && pixel >= 0.0 && pixel < double (outputDb.size ()) ? outputDb[static_cast<size_t> (pixel)]
	                                                                        : static_cast<float> (SpectrumAnalyzer::kFloorDb);
}

double KvAnalyzerDisplay::yForLevel (const ResponseAxes& axes, double db)
{
	const double clamped = std::clamp (db, kLowestDb, kHighestDb);
	return axes.top + (kHighestDb - clamped) / (kHighestDb - kLowestDb) * axes.height ();
}

void KvAnalyzerDisplay::drawSpectrum (CDrawContext& context, const ResponseAxes& axes)
{
	if (!shown || !isAnalyzerAvailable ())
		return;
	// One value per pixel of the buffer, not per unit, so that a zoomed editor draws the curve
	// as finely as it shows it; columns on whole pixels, so that neighbours never blend twice.
	const double scale = context.getScaleFactor ();
	const double offset = context.getOffset ().x;
	const double firstPixel = std::ceil ((axes.left + offset) * scale);
	const double pixels = std::max (std::floor ((axes.right + offset) * scale) - firstPixel, 0.0);
	const double pixelX = firstPixel / scale - offset;
	if (columnHz.size () != size_t (pixels) || pixelX != firstPixelX || 1.0 / scale != pixelWidth ||
	    axes.left != drawnAxes.left || axes.right != drawnAxes.right || axes.top != drawnAxes.top ||
	    axes.bottom != drawnAxes.bottom || axes.highHz != drawnAxes.highHz)
	{
		drawnAxes = axes;
		firstPixelX = pixelX;
		pixelWidth = 1.0 / scale;
		columnHz.resize (size_t (pixels));
		for (size_t column = 0; column < columnHz.size (); ++column)
			columnHz[column] = axes.hzForX (firstPixelX + (double (column) + 0.5) * pixelWidth);
		readLevels (inputDb, outputDb);
	}
	const size_t columns = columnHz.size ();

	// Levels stay between pixels: the toolkit blends a pixel that an edge crosses by the area
	// covered, which draws the curve's slopes without steps.
	context.setFillColor (kOutputFill);
	std::vector<CCoord> tops (columns);
	for (size_t column = 0; column < columns; ++column)
		tops[column] = yForLevel (axes, outputDb[column]);
	const std::vector<CCoord> bottoms (columns, axes.bottom);
	context.fillColumns (firstPixelX, pixelWidth, tops.data (), bottoms.data (), columns);
	// The input as a line one unit thick: per column, from the previous column's level to its own.
	context.setFillColor (kInputLine);
	for (size_t column = 1; column < columns; ++column)
	{
		const CCoord y0 = yForLevel (axes, inputDb[column - 1]);
		const CCoord y1 = yForLevel (axes, inputDb[column]);
		if (y1 < axes.bottom)
		{
			const CCoord x = firstPixelX + double (column) * pixelWidth;
			const CCoord top = std::min (y0, y1) - 0.5;
			context.drawRect (CRect (x, top, x + pixelWidth, std::min (std::max (y0, y1) + 0.5, axes.bottom)), kDrawFilled);
		}
	}
}

CRect KvAnalyzerDisplay::noteRect ()
{
	const CRect toggle = switchRect ();
	// After the legend, when there is one.
	const CCoord left = toggle.right + 8. + (isAnalyzerAvailable () ? 106. : 0.);
	return CRect (left, toggle.top, left + 160., toggle.bottom);
}

std::vector<KvAnalyzerDisplay::PlacedText> KvAnalyzerDisplay::scaleTexts ()
{
	const ResponseAxes& axes = getAxes ();
	std::vector<PlacedText> texts;
	if (!shown || !isAnalyzerAvailable ())
		return texts;
	for (double db = kHighestDb - kScaleStepDb; db > kLowestDb; db -= kScaleStepDb)
	{
		const CCoord y = yForLevel (axes, db);
		char text[16];
		std::snprintf (text, sizeof (text), "%g", db);
		texts.push_back ({text, CRect (axes.right - 34., y - 7., axes.right - 3., y + 7.)});
	}
	texts.push_back ({"dBFS", CRect (axes.right - 40., axes.top + 2., axes.right - 3., axes.top + 15.)});
	return texts;
}

std::vector<CRect> KvAnalyzerDisplay::labelKeepOut (CDrawContext& context)
{
	// The switch, the legend and the note, and the scale's texts as far as they reach.
	context.setFont (noteFont ());
	const CRect toggle = switchRect ();
	const CRect note = noteRect ();
	const CCoord end = shown ? note.left + context.getStringWidth (analyzerNote ()) : toggle.right;
	std::vector<CRect> areas {CRect (toggle.left, toggle.top, end, toggle.bottom)};
	if (!siblingKeepOut.isEmpty ())
		areas.push_back (siblingKeepOut);
	for (const PlacedText& scale : scaleTexts ())
		areas.push_back (CRect (scale.rect.right - context.getStringWidth (scale.text), scale.rect.top, scale.rect.right,
		                        scale.rect.bottom));
	return areas;
}

void KvAnalyzerDisplay::drawScaleAndSwitch (CDrawContext& context)
{
	const CRect toggle = switchRect ();
	context.setFont (noteFont ());
	context.setFillColor (shown ? kSwitchOn : kSwitchOff);
	context.drawRoundRect (toggle, 3., kDrawFilled);
	context.setFontColor (shown ? kSwitchText : kNoteText);
	context.drawString ("Analyzer", toggle);
	if (!shown)
		return;

	context.setFontColor (kNoteText);
	if (isAnalyzerAvailable ())
	{
		// Legend: what the fill and the line are, and the tilt.
		CCoord left = toggle.right + 8.;
		const CCoord middle = (toggle.top + toggle.bottom) / 2.;
		context.setFillColor (kOutputFill);
		context.drawRect (CRect (left, middle - 4., left + 10., middle + 4.), kDrawFilled);
		context.drawString ("output", CRect (left + 14., toggle.top, left + 52., toggle.bottom), kLeftText);
		left += 56.;
		context.setFrameColor (kInputLine);
		context.drawLine (CPoint (left, middle), CPoint (left + 10., middle));
		context.drawString ("input", CRect (left + 14., toggle.top, left + 46., toggle.bottom), kLeftText);
		// A handle or the read-out over a scale text hides it: they are what the user works with.
		const std::vector<CRect> marks = markAreas ();
		for (const PlacedText& scale : scaleTexts ())
		{
			const CRect drawn (scale.rect.right - context.getStringWidth (scale.text), scale.rect.top, scale.rect.right,
			                   scale.rect.bottom);
			if (std::none_of (marks.begin (), marks.end (), [&drawn] (const CRect& mark) { return mark.rectOverlap (drawn); }))
				context.drawString (scale.text, scale.rect, kRightText);
		}
	}
	context.drawString (analyzerNote (), noteRect (), kLeftText);
}

void KvAnalyzerDisplay::setLabelKeepOut (const CRect& area, bool hidesHandles)
{
	if (area == siblingKeepOut && hidesHandles == siblingHidesHandles)
		return;
	siblingKeepOut = area;
	siblingHidesHandles = hidesHandles;
	invalid ();
}

CRect KvAnalyzerDisplay::unlabelledArea () const
{
	return siblingHidesHandles ? siblingKeepOut : CRect ();
}

void KvAnalyzerDisplay::setOverlay (Layer layer)
{
	overlay = std::move (layer);
	invalid ();
}

void KvAnalyzerDisplay::drawOverCurve (CDrawContext& context)
{
	if (overlay)
	{
		const ResponseAxes& axes = getAxes ();
		context.saveGlobalState ();
		context.setClipRect (CRect (axes.left, axes.top, axes.right, axes.bottom));
		overlay (context, axes);
		context.restoreGlobalState ();
	}
	drawScaleAndSwitch (context);
}

CMouseEventResult KvAnalyzerDisplay::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (buttons.isLeftButton () && switchRect ().pointInside (where))
	{
		setAnalyzerShown (!shown);
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	return KvResponseDisplay::onMouseDown (where, buttons);
}

} // namespace kv
