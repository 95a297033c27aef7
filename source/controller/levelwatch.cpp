#include "controller/levelwatch.h"

#include <algorithm>
#include <chrono>

namespace kv {

bool LevelWatch::Reading::operator== (const Reading& other) const
{
	return peakDb == other.peakDb && holdDb == other.holdDb && rmsDb == other.rmsDb && clipped == other.clipped &&
	       lufs == other.lufs;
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
	for (RecentLoudness& side : recent)
		side.clear ();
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
	return result;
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

void LevelWatch::watchAudio (const float* inputFrames, const float* outputFrames, size_t count, double sampleRate)
{
	recent[input].feed (inputFrames, count, sampleRate);
	recent[output].feed (outputFrames, count, sampleRate);
}

} // namespace kv
