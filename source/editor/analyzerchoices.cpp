/*
 * Looks up each analyzer choice's number in its option table to build the analysis settings, and
 * tells which sides the display shows.
 */
#include "editor/analyzerchoices.h"

namespace kv {

SpectrumSettings spectrumSettingsFor (const AnalyzerChoices& choices)
{
	SpectrumSettings settings;
	settings.fallDbPerSecond = optionFor (kSpeedOptions, choices.speed).value;
	// The resolution's value is a whole step (-1, 0 or 1), so the cast loses nothing.
	settings.lengthStep = static_cast<int> (optionFor (kResolutionOptions, choices.resolution).value);
	settings.tiltDbPerOctave = optionFor (kTiltOptions, choices.tilt).value;
	return settings;
}

bool showsInput (AnalyzerSides sides)
{
	return sides != AnalyzerSides::output;
}

bool showsOutput (AnalyzerSides sides)
{
	return sides != AnalyzerSides::input;
}

} // namespace kv
