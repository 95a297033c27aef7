/*
 * Works out and applies the Level that brings the output's measured loudness to the input's.
 * matchLevel checks, in order, bypass, whether the feed is available, a settling output, too
 * little signal and a move within tolerance, and reports each outcome in the preset bar's notice.
 * A real move goes through applyGesture as one history entry, and then the output's loudness
 * restarts from its last figure moved by as much.
 */
#include "controller/levelmatch.h"

#include "controller/levelwatch.h"
#include "controller/plugcontroller.h"
#include "engine/parameterranges.h"
#include "params/parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

std::optional<double> matchedLevelDb (double levelDb, std::optional<double> inputLufs, std::optional<double> outputLufs)
{
	if (!inputLufs || !outputLufs)
		return std::nullopt;
	// Adds the loudness gap: Level −6 dB, input −14 LUFS and output −18 LUFS give −6 + 4 = −2 dB,
	// which is then held within Level's range.
	return std::clamp (levelDb + (*inputLufs - *outputLufs), kLevelRangeDb.min, kLevelRangeDb.max);
}

bool matchLevel (PlugController& controller, LevelWatch& watch)
{
	if (controller.getParamNormalized (ParamIds::kBypass) >= 0.5)
	{
		controller.showPresetMessage ("Level not matched: Bypass is on");
		return false;
	}
	if (!watch.isAvailable ())
	{
		controller.showPresetMessage ("Level not matched: no loudness to compare\n"
		                              "the host keeps the editor apart from the audio part");
		return false;
	}
	PlugParams record = controller.normalizedRecord ();
	const double levelDb = kLevelRangeDb.plain (record.level);
	const std::optional<double> target =
		matchedLevelDb (levelDb, watch.loudness (LevelWatch::input), watch.loudness (LevelWatch::output));
	// Checked before the plain no-signal case: right after a match the output's figure was
	// cleared, so a missing target then means it is being measured again, not that the audio is
	// quiet.
	if (!target && watch.isOutputSettling ())
	{
		controller.showPresetMessage ("Level not matched: the output's loudness is still measured after the last match\n"
		                              "play a few seconds more, then match");
		return false;
	}
	if (!target)
	{
		controller.showPresetMessage ("Level not matched: too little signal\nplay a few seconds of audio, then match");
		return false;
	}
	const double moved = *target - levelDb;
	char text[160];
	if (std::fabs (moved) < kLevelMatchToleranceDb)
	{
		std::snprintf (text, sizeof (text), "Level already matches the input's loudness (%.1f dB)", levelDb);
		controller.showPresetMessage (text, false);
		return false;
	}
	record.level = kLevelRangeDb.normalized (*target);
	controller.applyGesture (record);
	// What the output played before the move is not what it plays now.
	watch.restartOutputLoudness (moved);
	const bool limited = *target == kLevelRangeDb.min || *target == kLevelRangeDb.max;
	std::snprintf (text, sizeof (text), "Level moved by %+.1f dB: the output is as loud as the input\nLevel now %.1f dB%s",
	               moved, *target, limited ? " (the end of its range)" : "");
	controller.showPresetMessage (text, false);
	return true;
}

} // namespace kv
