#include "controller/levelwatch.h"

#include <algorithm>
#include <chrono>

namespace kv {

namespace {

// The read-out's window: by then a playing output has a figure of its own.
constexpr double kLongestSettlingSeconds = 3.0;

} // namespace

bool LevelWatch::Reading::operator== (const Reading& other) const
{
	return peakDb == other.peakDb && holdDb == other.holdDb && rmsDb == other.rmsDb && clipped == other.clipped &&
	       lufs == other.lufs && lufsSettling == other.lufsSettling;
}

LevelWatch::LevelWatch (std::shared_ptr<AnalyzerFeed> feed) : feed (std::move (feed)) {}

LevelWatch::~LevelWatch ()
{
	if (viewers > 0)
		feed->setLevelWatcher (nullptr);
}

void LevelWatch::start ()
{
	if (!feed || viewers++ > 0)
		return;
	for (auto& side : meters)
		for (MeterBallistics& meter : side)
			meter.restart ();
	for (GatedLoudness& side : recent)
		side.clear ();
	settlingLufs.reset ();
	lastTick.reset ();
	feed->setLevelWatcher (this);
}

void LevelWatch::stop ()
{
	if (viewers == 0 || --viewers > 0)
		return;
	feed->setLevelWatcher (nullptr);
}

void LevelWatch::tick (Clock::time_point now)
{
	if (viewers == 0)
		return;
	const double seconds = lastTick ? std::max (std::chrono::duration<double> (now - *lastTick).count (), 0.0) : 0.0;
	lastTick = now;
	// An open display drains the feed on every round of its own (frozen or not); draining here
	// as well would take the new analyses from under it.
	if (!feed->hasDisplay ())
		feed->update ();
	for (auto& side : meters)
		for (MeterBallistics& meter : side)
			meter.step (seconds);
}

LevelWatch::Reading LevelWatch::reading (Side side) const
{
	const MeterBallistics& left = meters[side][0];
	const MeterBallistics& right = meters[side][1];
	Reading result;
	result.peakDb = std::max (left.peakDb (), right.peakDb ());
	result.holdDb = std::max (left.holdDb (), right.holdDb ());
	result.rmsDb = std::max (left.rmsDb (), right.rmsDb ());
	result.clipped = left.isClipped () || right.isClipped ();
	result.lufs = recent[side].lufs ();
	if (side == output && !result.lufs && settlingLufs)
	{
		result.lufs = settlingLufs;
		result.lufsSettling = true;
	}
	return result;
}

void LevelWatch::restartOutputLoudness (double movedDb)
{
	const std::optional<double> last = recent[output].lufs ();
	recent[output].clear ();
	settlingLufs.reset ();
	if (last)
		settlingLufs = *last + movedDb;
	settlingSecondsLeft = kLongestSettlingSeconds;
}

void LevelWatch::clearClip (Side side)
{
	for (MeterBallistics& meter : meters[side])
		meter.clearClip ();
}

void LevelWatch::watchLevels (const BlockLevels& levels, double sampleRate)
{
	for (int channel = 0; channel < 2; ++channel)
	{
		meters[input][channel].take (levels.input[channel].peak, levels.input[channel].squares, levels.frames, sampleRate);
		meters[output][channel].take (levels.output[channel].peak, levels.output[channel].squares, levels.frames,
		                              sampleRate);
	}
}

void LevelWatch::watchAudio (StereoSamples inputFrames, StereoSamples outputFrames, size_t count, double sampleRate)
{
	recent[input].feed (inputFrames.left, inputFrames.right, count, sampleRate);
	recent[output].feed (outputFrames.left, outputFrames.right, count, sampleRate);
	if (!settlingLufs || sampleRate <= 0.0)
		return;
	// The new figure replaces the settling one; a window of audio without one (the music
	// stopped) ends it too.
	settlingSecondsLeft -= double (count) / sampleRate;
	if (recent[output].lufs () || settlingSecondsLeft <= 0.0)
		settlingLufs.reset ();
}

} // namespace kv
