// The magnitude response as a picture: a logarithmic frequency axis from 10 Hz to Nyquist, a
// decibel axis, grid, labels and the curve, optionally over the spectra of a render, drawn with
// the editor toolkit's renderer.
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
};

/** Spectra at the curve's frequencies, in dBFS on the analyzer's scale (right edge), and the
    words that say how they were taken. */
struct SpectrumTraces
{
	std::vector<float> inputDb;
	std::vector<float> outputDb;
	std::string legend;
};

constexpr double kLowestPlotFrequency = 10.0;

/** Frequencies evenly spaced on the logarithmic axis, from 10 Hz to Nyquist inclusive. */
std::vector<double> plotFrequencies (double sampleRate);

/** Points the toolkit's text drawing at a folder with the DejaVu Sans font: the bundle's
    Resources folder when it carries the font, else the system's font folder. Returns false
    when neither has it (the plot then has no labels). */
bool findPlotFont (const std::string& bundlePath);

/** The curve on its decibel axis; with spectra, these behind it on the analyzer's scale. */
VSTGUI::PixelBuffer drawResponsePlot (const ResponseCurve& curve, const SpectrumTraces* spectra = nullptr);

} // namespace kvhost
