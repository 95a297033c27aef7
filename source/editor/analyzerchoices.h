// The analyzer's choices in the editor: how fast the spectrum falls, how long its analysis is,
// its tilt and which sides it shows, each with the words the menu shows and the settings file
// keeps. Editor settings kept per user (editorsettings.h): no parameter, no state.
#pragma once

#include "analyzer/spectrumanalyzer.h"

#include <array>
#include <optional>
#include <string>

namespace kv {

enum class AnalyzerSpeed
{
	fast,
	medium,
	slow
};

enum class AnalyzerResolution
{
	low,
	medium,
	high
};

enum class AnalyzerTilt
{
	white,
	pink,
	steep
};

enum class AnalyzerSides
{
	input,
	output,
	both
};

/** One value of a choice: what the menu says, the word the settings file holds and the number
    the analysis takes (dB per second, the length's step, dB per octave; none for the sides). */
template <typename Choice>
struct ChoiceOption
{
	Choice choice;
	const char* label;
	const char* word;
	double value;
};

// The default, medium, falls 30 dB/s: a tone's hump 60 dB over the music is gone in two
// seconds, while the music's own spectrum, which moves a few dB from one analysis to the next,
// still reads as a steady shape (fast shows that flicker; slow is for a long look at a passage).
constexpr std::array<ChoiceOption<AnalyzerSpeed>, 3> kSpeedOptions {{
    {AnalyzerSpeed::fast, "Fast (60 dB/s)", "fast", 60.0},
    {AnalyzerSpeed::medium, "Medium (30 dB/s)", "medium", 30.0},
    {AnalyzerSpeed::slow, "Slow (10 dB/s)", "slow", 10.0},
}};
// Medium is the rate's own length (4096 points at 48 kHz: bins under 12 Hz apart); low follows
// quicker changes with half of it, high tells closer tones apart with twice it (up to the
// analysis' longest, which 176.4 kHz and above already take at medium).
constexpr std::array<ChoiceOption<AnalyzerResolution>, 3> kResolutionOptions {{
    {AnalyzerResolution::low, "Low (quick)", "low", -1.0},
    {AnalyzerResolution::medium, "Medium", "medium", 0.0},
    {AnalyzerResolution::high, "High (sharp)", "high", 1.0},
}};
// The levels are each 1/6 octave's power, so pink noise reads flat untilted, white noise rises
// 3 dB per octave and many mixes fall about 1.5.
constexpr std::array<ChoiceOption<AnalyzerTilt>, 3> kTiltOptions {{
    {AnalyzerTilt::white, "-3 dB/oct (white noise flat)", "white", -3.0},
    {AnalyzerTilt::pink, "0 dB/oct (pink noise flat)", "pink", 0.0},
    {AnalyzerTilt::steep, "+1.5 dB/oct", "steep", 1.5},
}};
constexpr std::array<ChoiceOption<AnalyzerSides>, 3> kSidesOptions {{
    {AnalyzerSides::input, "Input", "input", 0.0},
    {AnalyzerSides::output, "Output", "output", 0.0},
    {AnalyzerSides::both, "Input and output", "both", 0.0},
}};

struct AnalyzerChoices
{
	AnalyzerSpeed speed = AnalyzerSpeed::medium;
	AnalyzerResolution resolution = AnalyzerResolution::medium;
	AnalyzerTilt tilt = AnalyzerTilt::pink;
	AnalyzerSides sides = AnalyzerSides::both;

	bool operator== (const AnalyzerChoices& other) const
	{
		return speed == other.speed && resolution == other.resolution && tilt == other.tilt && sides == other.sides;
	}
	bool operator!= (const AnalyzerChoices& other) const { return !(*this == other); }
};

/** Each choice in the menu's order: visit (heading, options, member) with the menu's heading,
    the choice's options and its member of AnalyzerChoices. The menu and the check of the
    manual's names walk this one list. */
template <typename Visit>
void forEachChoice (Visit&& visit)
{
	visit ("Speed", kSpeedOptions, &AnalyzerChoices::speed);
	visit ("Resolution", kResolutionOptions, &AnalyzerChoices::resolution);
	visit ("Tilt", kTiltOptions, &AnalyzerChoices::tilt);
	visit ("Show", kSidesOptions, &AnalyzerChoices::sides);
}

/** The option whose word is the text; empty for any other text. */
template <typename Choice, size_t count>
std::optional<Choice> choiceForWord (const std::array<ChoiceOption<Choice>, count>& options, const std::string& text)
{
	for (const ChoiceOption<Choice>& option : options)
		if (text == option.word)
			return option.choice;
	return std::nullopt;
}

/** The option of a choice (every choice has one). */
template <typename Choice, size_t count>
const ChoiceOption<Choice>& optionFor (const std::array<ChoiceOption<Choice>, count>& options, Choice choice)
{
	for (const ChoiceOption<Choice>& option : options)
		if (option.choice == choice)
			return option;
	return options[0];
}

/** What the analysis takes from the choices: the fall, the length's step and the tilt. */
SpectrumSettings spectrumSettingsFor (const AnalyzerChoices& choices);

bool showsInput (AnalyzerSides sides);
bool showsOutput (AnalyzerSides sides);

} // namespace kv
