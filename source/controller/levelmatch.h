// "Match level": sets Level so that the output is as loud as the input, by the loudness the
// editor's level watch measured over the last seconds. One gesture (one history entry); the
// preset bar's notice says by how much Level moved, or why nothing changed.
#pragma once

#include <optional>

namespace kv {

class LevelWatch;
class PlugController;

/** Loudness differences smaller than this leave Level where it is. */
constexpr double kLevelMatchToleranceDb = 0.05;

/** The Level, in dB, that makes the output as loud as the input: the present Level plus the
    difference, within Level's range. None without both loudness figures. */
std::optional<double> matchedLevelDb (double levelDb, std::optional<double> inputLufs, std::optional<double> outputLufs);

/** Applies the matched Level as one gesture and says so; with too little signal, while
    bypassed, or already matched it says why and changes nothing. True when Level moved. */
bool matchLevel (PlugController& controller, LevelWatch& watch);

} // namespace kv
