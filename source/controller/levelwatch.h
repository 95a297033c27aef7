// The editor's level meters and loudness read-out, kept by the controller: follows the
// processor's block levels and stereo audio, in and out, through the analyzer feed while a meter
// view watches, and holds each channel's ballistics and each side's recent loudness. Main
// thread only; nothing here touches the audio thread.
#pragma once

#include "analyzer/analyzerfeed.h"
#include "analyzer/meterballistics.h"
#include "loudness/gatedloudness.h"

#include <chrono>
#include <memory>
#include <optional>

namespace kv {

class LevelWatch : public LevelWatcher
{
public:
	enum Side
	{
		input = 0,
		output = 1
	};
	/** What a side's meter shows: the louder channel's bar, hold and RMS. */
	struct Reading
	{
		double peakDb = MeterBallistics::kSilenceDb;
		double holdDb = MeterBallistics::kSilenceDb;
		double rmsDb = MeterBallistics::kSilenceDb;
		bool clipped = false;
		std::optional<double> lufs;
		/** The figure is the output's last one moved by Level's move, until the output has been
		    measured anew. */
		bool lufsSettling = false;

		bool operator== (const Reading& other) const;
		bool operator!= (const Reading& other) const { return !(*this == other); }
	};

	explicit LevelWatch (std::shared_ptr<AnalyzerFeed> feed);
	~LevelWatch () override;

	using Clock = std::chrono::steady_clock;

	/** A meter view opened (start) or closed (stop); the processor measures while one is
	    open. The first one in starts the meters and the loudness from silence; lit clip
	    lights stay lit. */
	void start ();
	void stop ();
	bool isWatching () const { return viewers > 0; }
	/** True once the processor's ring arrived. */
	bool isAvailable () const { return feed && feed->isAvailable (); }

	/** An editor's round at the time now: drains the feed (unless an open spectrum display's
	    rounds do) and moves the bars and holds on by the time since the last round, whichever
	    view's it was. */
	void tick (Clock::time_point now);
	Reading reading (Side side) const;
	const MeterBallistics& meter (Side side, int channel) const { return meters[side][channel]; }
	void clearClip (Side side);
	/** The side's gated loudness of the last seconds in LUFS, as measured; none with too little
	    signal. */
	std::optional<double> loudness (Side side) const { return recent[side].lufs (); }
	/** Level moved by movedDb: the output's loudness is measured anew, since what came before is
	    not what plays. Until it has a figure, its reading is the last one moved by as much,
	    marked as settling, for at most the measurement's window of audio. */
	void restartOutputLoudness (double movedDb);
	bool isOutputSettling () const { return settlingLufs.has_value (); }

	//--- LevelWatcher
	void watchLevels (const BlockLevels& levels, double sampleRate) override;
	void watchAudio (StereoSamples input, StereoSamples output, size_t count, double sampleRate) override;

private:
	std::shared_ptr<AnalyzerFeed> feed;
	MeterBallistics meters[2][2];  // side, channel
	GatedLoudness recent[2];
	std::optional<double> settlingLufs;
	double settlingSecondsLeft = 0.0;
	int viewers = 0;
	std::optional<Clock::time_point> lastTick;
};

} // namespace kv
