/*
 * Draws a magnitude response into a fixed 960 by 540 pixel buffer through the toolkit's draw
 * context. drawResponsePlot picks a decibel range that holds the curve and any target, builds a
 * PlotScale mapping log frequency and decibels to pixels, and paints background, optional spectra,
 * grids, curves, frame, axis titles, legend and title in that order, each layer over the ones
 * before. Spectra use a second PlotScale on the same area with a fixed -90 to 0 dBFS axis.
 * findPlotFont sets the folder the text drawing takes its font from.
 */
#include "responseplot.h"

#include "utf8files.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/vstguiinit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace kvhost {

using namespace VSTGUI;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kPointsPerDecade = 200;
// Margins leave 72 px on the left for decibel labels, 48 px above for the title and 60 px below
// for frequency labels and the axis title, so the area spans 860 by 432 px.
const CRect kPlotArea (72., 48., kWidth - 28., kHeight - 60.);
// With spectra the right edge carries the analyzer's scale.
const CRect kPlotAreaWithSpectra (72., 48., kWidth - 64., kHeight - 60.);
constexpr double kSpectrumLowestDb = -90.0;
constexpr double kSpectrumHighestDb = 0.0;

constexpr CColor kBackground {255, 255, 255};
constexpr CColor kPlotBackground {248, 249, 251};
constexpr CColor kMinorGrid {230, 232, 236};
constexpr CColor kMajorGrid {200, 204, 212};
constexpr CColor kZeroLine {140, 146, 158};
constexpr CColor kText {40, 44, 52};
constexpr CColor kCurve {24, 96, 200};
constexpr CColor kTargetCurve {226, 110, 24};
constexpr CColor kOutputSpectrum {206, 222, 240};
constexpr CColor kInputSpectrum {120, 128, 140};

const char* const kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* const kFontFile = "DejaVuSans.ttf";

bool fileExists (const std::string& path)
{
	if (FILE* file = openFile (path, "rb"))
	{
		std::fclose (file);
		return true;
	}
	return false;
}

/** Maps frequency and gain to pixels of the plot area. */
class PlotScale
{
public:
	PlotScale (const CRect& area, double nyquist, double lowestDb, double highestDb)
	: area (area), logLow (std::log10 (kLowestPlotFrequency)), logHigh (std::log10 (nyquist)), lowestDb (lowestDb), highestDb (highestDb)
	{
	}

	double x (double frequency) const
	{
		// Example with Nyquist at 24 kHz on the 860 px area: 1 kHz lies (3 - 1) / 3.38 = 0.59 of
		// the way across, about x = 581. Frequencies are not clamped, so values outside 10 Hz to
		// Nyquist land beyond the area.
		return area.left + (std::log10 (frequency) - logLow) / (logHigh - logLow) * area.getWidth ();
	}
	double y (double db) const
	{
		// Clamping pins out-of-range gains to the top or bottom edge instead of leaving the area;
		// with -18 to 18 dB over 432 px, 0 dB lands at 48 + 216 = 264.
		const double clamped = std::clamp (db, lowestDb, highestDb);
		return area.top + (highestDb - clamped) / (highestDb - lowestDb) * area.getHeight ();
	}

	const CRect area;
	const double logLow;
	const double logHigh;
	const double lowestDb;
	const double highestDb;
};

/** At least +-18 dB, widened in 6 dB steps to hold the curve with 3 dB to spare. */
void decibelRange (const std::vector<double>& gainsDb, double& lowest, double& highest)
{
	lowest = -18.0;
	highest = 18.0;
	for (double gain : gainsDb)
	{
		if (!std::isfinite (gain))
			continue;
		// Rounds outward to multiples of 6 after adding the 3 dB margin: a gain of +20 gives
		// ceil(23 / 6) * 6 = 24, a gain of -19 gives floor(-22 / 6) * 6 = -24, and gains within 15
		// dB of zero keep the 18 dB default.
		lowest = std::min (lowest, std::floor ((gain - 3.0) / 6.0) * 6.0);
		highest = std::max (highest, std::ceil ((gain + 3.0) / 6.0) * 6.0);
	}
	lowest = std::max (lowest, -120.0);
	highest = std::min (highest, 60.0);
}

std::string frequencyLabel (double frequency)
{
	char text[16];
	if (frequency >= 1000.0)
		std::snprintf (text, sizeof text, "%gk", frequency / 1000.0);
	else
		std::snprintf (text, sizeof text, "%g", frequency);
	return text;
}

std::string decibelLabel (double db)
{
	char text[16];
	std::snprintf (text, sizeof text, db > 0.0 ? "+%g" : "%g", db);
	return text;
}

void fillLine (CDrawContext& context, const CRect& line, const CColor& color)
{
	context.setFillColor (color);
	context.drawRect (line, kDrawFilled);
}

void drawFrequencyGrid (CDrawContext& context, const PlotScale& scale, double nyquist)
{
	// Walks decades from 10 Hz with multiples 1 to 9, stopping at the first one above Nyquist, so
	// at 24 kHz the last line is 20k; decade lines are major, and only 1, 2 and 5 times a decade
	// get a label.
	for (double decade = kLowestPlotFrequency; decade <= nyquist; decade *= 10.0)
	{
		for (int multiple = 1; multiple <= 9; ++multiple)
		{
			const double frequency = decade * multiple;
			if (frequency > nyquist)
				break;
			const double x = std::round (scale.x (frequency));
			fillLine (context, CRect (x, scale.area.top, x + 1., scale.area.bottom), multiple == 1 ? kMajorGrid : kMinorGrid);
			if (multiple == 1 || multiple == 2 || multiple == 5)
				context.drawString (frequencyLabel (frequency), CRect (x - 30., scale.area.bottom + 4., x + 30., scale.area.bottom + 22.));
		}
	}
}

void drawDecibelGrid (CDrawContext& context, const PlotScale& scale)
{
	// Ranges wider than 72 dB get a line every 12 dB, others every 6 dB; the first line is the
	// lowest multiple of the step at or above lowestDb, so -24 to 24 gives lines at -24, -18, up
	// to 24.
	const double step = scale.highestDb - scale.lowestDb > 72.0 ? 12.0 : 6.0;
	for (double db = std::ceil (scale.lowestDb / step) * step; db <= scale.highestDb; db += step)
	{
		const double y = std::round (scale.y (db));
		fillLine (context, CRect (scale.area.left, y, scale.area.right, y + 1.), db == 0.0 ? kZeroLine : kMinorGrid);
		context.drawString (decibelLabel (db), CRect (scale.area.left - 48., y - 9., scale.area.left - 8., y + 9.), kRightText);
	}
}

void drawCurve (CDrawContext& context, const PlotScale& scale, const ResponseCurve& curve,
                const CColor& color = kCurve, CCoord width = 2.)
{
	// The clip to the plot area and the colour and width changes are undone by restoreGlobalState,
	// so drawing after this is not clipped.
	context.saveGlobalState ();
	context.setClipRect (scale.area);
	context.setFrameColor (color);
	context.setLineWidth (width);
	// Joins consecutive points with straight segments; a curve with fewer than two points draws
	// nothing, and gainsDb must be at least as long as frequencies.
	for (size_t i = 1; i < curve.frequencies.size (); ++i)
		context.drawLine (CPoint (scale.x (curve.frequencies[i - 1]), scale.y (curve.gainsDb[i - 1])),
		                  CPoint (scale.x (curve.frequencies[i]), scale.y (curve.gainsDb[i])));
	context.restoreGlobalState ();
}

/** The words of the text in lines no wider than width, in the context's font. */
std::vector<std::string> wrapWords (CDrawContext& context, const std::string& text, CCoord width)
{
	std::vector<std::string> lines;
	std::istringstream words (text);
	std::string word;
	// Greedy: each word joins the last line if the joined text fits, else starts a new one, so a
	// word wider than width still gets a line of its own; empty text gives no lines.
	while (words >> word)
	{
		if (!lines.empty () && context.getStringWidth (lines.back () + " " + word) <= width)
			lines.back () += " " + word;
		else
			lines.push_back (word);
	}
	return lines;
}

/** The spectra on their own scale (right edge): the output filled, the input as a thin line
    over it, and a legend naming what is drawn. */
void drawSpectra (CDrawContext& context, const PlotScale& curveScale, const ResponseCurve& curve,
                  const SpectrumTraces& spectra)
{
	const PlotScale scale (curveScale.area, curve.sampleRate / 2.0, kSpectrumLowestDb, kSpectrumHighestDb);
	const CRect& area = scale.area;
	context.saveGlobalState ();
	context.setClipRect (area);
	// One filled column per pixel, at the level interpolated along the log-frequency axis.
	size_t point = 0;
	for (double x = area.left; x < area.right; x += 1.0)
	{
		const double frequency = std::pow (10.0, scale.logLow + (x + 0.5 - area.left) / area.getWidth () * (scale.logHigh - scale.logLow));
		// point only moves forward as x grows, so the search over all columns is linear in total;
		// it stops at size - 2 so that point + 1 stays a valid index.
		while (point + 2 < curve.frequencies.size () && curve.frequencies[point + 1] < frequency)
			++point;
		const double span = std::log (curve.frequencies[point + 1] / curve.frequencies[point]);
		// t is the column's position between the two bracketing points in log frequency: between
		// 1000 and 1012 Hz, 1006 Hz gives t of about 0.5. Clamping holds the end levels for
		// columns outside the sampled points.
		const double t = std::clamp (std::log (frequency / curve.frequencies[point]) / span, 0.0, 1.0);
		const double level = spectra.outputDb[point] + t * (spectra.outputDb[point + 1] - spectra.outputDb[point]);
		fillLine (context, CRect (x, std::round (scale.y (level)), x + 1., area.bottom), kOutputSpectrum);
	}
	context.setFrameColor (kInputSpectrum);
	context.setLineWidth (1.);
	for (size_t i = 1; i < curve.frequencies.size (); ++i)
		context.drawLine (CPoint (scale.x (curve.frequencies[i - 1]), scale.y (spectra.inputDb[i - 1])),
		                  CPoint (scale.x (curve.frequencies[i]), scale.y (spectra.inputDb[i])));
	context.restoreGlobalState ();

	// Right-edge labels every 15 dB from 0 down to -90, seven in all; they are drawn after the
	// clip is restored because they lie outside the plot area.
	for (double db = kSpectrumHighestDb; db >= kSpectrumLowestDb; db -= 15.0)
	{
		const double y = std::round (scale.y (db));
		context.drawString (decibelLabel (db), CRect (area.right + 4., y - 9., area.right + 40., y + 9.), kLeftText);
	}
	context.drawString ("dBFS", CRect (area.right + 4., area.top - 30., area.right + 60., area.top - 10.), kLeftText);

}

/** What is drawn, in a box at the top left of the plot. */
void drawSpectrumLegend (CDrawContext& context, const CRect& area, const SpectrumTraces& spectra,
                         const ResponseCurve& curve, const ResponseCurve* target)
{
	const CRect box (area.left + 8., area.top + 8., area.left + 540., area.top + (target ? 92. : 72.));
	context.setFillColor (kBackground);
	context.drawRect (box, kDrawFilled);
	context.setFrameColor (kMajorGrid);
	context.setLineWidth (1.);
	context.drawRect (box);
	const CCoord left = box.left + 10.;
	const CCoord top = box.top + 2.;
	// Each row's swatch echoes how its trace is drawn: a filled block for the output spectrum, a
	// thin line for the input, a 2 px bar for the curve.
	fillLine (context, CRect (left, top + 5., left + 18., top + 15.), kOutputSpectrum);
	context.drawString (spectra.outputName + " (right scale)", CRect (left + 26., top, box.right, top + 20.), kLeftText);
	context.setFrameColor (kInputSpectrum);
	context.drawLine (CPoint (left, top + 30.), CPoint (left + 18., top + 30.));
	context.drawString (spectra.inputName + ": " + spectra.legend, CRect (left + 26., top + 20., box.right, top + 40.), kLeftText);
	fillLine (context, CRect (left, top + 49., left + 18., top + 51.), kCurve);
	context.drawString (curve.name + " (left scale)", CRect (left + 26., top + 40., box.right, top + 60.), kLeftText);
	if (target)
	{
		fillLine (context, CRect (left, top + 69.5, left + 18., top + 70.5), kTargetCurve);
		context.drawString (target->name + " (left scale)", CRect (left + 26., top + 60., box.right, top + 80.), kLeftText);
	}
}

/** One line above the plot, or two in a smaller font when the settings are many. */
void drawTitle (CDrawContext& context, const CRect& plotArea, const std::string& title)
{
	const CRect titleArea (plotArea.left, 6., plotArea.right, plotArea.top - 8.);
	context.setFont (CFontDesc (CFontDesc::kDefaultFontName, 15., kBoldFace));
	// The title is tried on one line in 15 pt bold first; only when it is too wide does it drop to
	// 12 pt and wrap.
	if (context.getStringWidth (title) <= titleArea.getWidth ())
	{
		context.drawString (title, titleArea);
		return;
	}
	context.setFont (CFontDesc (CFontDesc::kDefaultFontName, 12., kBoldFace));
	const std::vector<std::string> lines = wrapWords (context, title, titleArea.getWidth ());
	const CCoord lineHeight = titleArea.getHeight () / 2.;
	for (size_t i = 0; i < lines.size () && i < 2; ++i)
	{
		const CCoord top = titleArea.top + lineHeight * static_cast<CCoord> (i);
		context.drawString (lines[i], CRect (titleArea.left, top, titleArea.right, top + lineHeight));
	}
}

} // namespace

std::vector<double> plotFrequencies (double sampleRate)
{
	const double logLow = std::log10 (kLowestPlotFrequency);
	const double logHigh = std::log10 (sampleRate / 2.0);
	const int steps = std::max (1, static_cast<int> (std::ceil ((logHigh - logLow) * kPointsPerDecade)));
	std::vector<double> frequencies;
	for (int i = 0; i < steps; ++i)
		frequencies.push_back (std::pow (10.0, logLow + (logHigh - logLow) * i / steps));
	// Nyquist is appended directly rather than computed through pow, so the last point equals
	// sampleRate / 2 exactly; the loop stops one step short of it.
	frequencies.push_back (sampleRate / 2.0);
	return frequencies;
}

bool findPlotFont (const std::string& bundlePath)
{
	// The bundle's Resources folder is tried before the system folder; the first that holds the
	// font file becomes the toolkit's resource base path, and on false nothing is changed.
	for (const std::string& folder : {bundlePath + "/Contents/Resources/", std::string (kSystemFontFolder)})
	{
		if (fileExists (folder + kFontFile))
		{
			getPlatformFactory ().setResourceBasePath (folder);
			return true;
		}
	}
	return false;
}

PixelBuffer drawResponsePlot (const ResponseCurve& curve, const SpectrumTraces* spectra,
                              const ResponseCurve* target)
{
	PixelBuffer pixels (kWidth, kHeight, PixelBuffer::pack (kBackground));
	CDrawContext context (pixels);
	const double nyquist = curve.sampleRate / 2.0;
	double lowestDb = 0.0;
	double highestDb = 0.0;
	std::vector<double> shownDb = curve.gainsDb;
	if (target)
		shownDb.insert (shownDb.end (), target->gainsDb.begin (), target->gainsDb.end ());
	decibelRange (shownDb, lowestDb, highestDb);
	const CRect& area = spectra ? kPlotAreaWithSpectra : kPlotArea;
	const PlotScale scale (area, nyquist, lowestDb, highestDb);

	context.setFillColor (kPlotBackground);
	context.drawRect (area, kDrawFilled);
	context.setFontColor (kText);
	context.setFont (CFontDesc (CFontDesc::kDefaultFontName, 12.));
	// Spectra are drawn before the grid so the grid lines stay visible over the filled columns.
	if (spectra)
		drawSpectra (context, scale, curve, *spectra);
	drawFrequencyGrid (context, scale, nyquist);
	drawDecibelGrid (context, scale);
	drawCurve (context, scale, curve);
	if (target)
		drawCurve (context, scale, *target, kTargetCurve, 1.5);

	context.setFrameColor (kMajorGrid);
	context.setLineWidth (1.);
	context.drawRect (area);
	context.drawString ("Frequency (Hz)", CRect (area.left, kHeight - 32., area.right, kHeight - 10.));
	context.drawString ("dB", CRect (area.left - 48., area.top - 30., area.left - 8., area.top - 10.), kRightText);
	if (spectra)
		drawSpectrumLegend (context, area, *spectra, curve, target);
	drawTitle (context, area, curve.title);
	return pixels;
}

} // namespace kvhost
