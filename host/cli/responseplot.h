// The magnitude response as a picture: a logarithmic frequency axis from 10 Hz to Nyquist, a
// decibel axis, grid, labels and the curve, optionally over the spectra of a render and beside
// the curve it should follow, drawn with the editor toolkit's renderer.
#pragma once

#include "vstgui/lib/cpixelbuffer.h"

#include <string>
#include <vector>

namespace kvhost {

struct ResponseCurve
{
	std::string title;
	double sampleRate;
	std::vector<double> frequencies;  // ascending, from 10 Hz to Nyquist
	std::vector<double> gainsDb;
	/** What the curve is, for the legend. */
	std::string name = "measured response";
};

/** Spectra at the curve's frequencies, in dBFS on the analyzer's scale (right edge), and the
    words that say how they were taken. */
struct SpectrumTraces
{
	std::vector<float> inputDb;
	std::vector<float> outputDb;
	std::string legend;
	std::string inputName = "input spectrum";
	std::string outputName = "output spectrum";
};

constexpr double kLowestPlotFrequency = 10.0;

/** Frequencies evenly spaced on the logarithmic axis, from 10 Hz to Nyquist inclusive. */
std::vector<double> plotFrequencies (double sampleRate);

/** Points the toolkit's text drawing at a folder with the DejaVu Sans font: the bundle's
    Resources folder when it carries the font, else the system's font folder. Returns false
    when neither has it (the plot then has no labels). */
bool findPlotFont (const std::string& bundlePath);

/** The curve on its decibel axis; with spectra, these behind it on the analyzer's scale; with a
    target, that curve (its own frequencies) thinner over it on the same axis. */
VSTGUI::PixelBuffer drawResponsePlot (const ResponseCurve& curve, const SpectrumTraces* spectra = nullptr,
                                      const ResponseCurve* target = nullptr);

} // namespace kvhost
