// The reading side of the analyzer for the editor: takes the ring the processor announced,
// drains it on the editor's timer into one SpectrumAnalyzer of the mono sums (and, while one
// listens, hands the drained input's mono sum to a learner, and the drained stereo audio and block
// levels to a level watcher), and follows the rate the processor runs at. Open displays, the
// learner and the watcher count themselves in, so that the processor copies nothing while none
// reads. Main thread only.
#pragma once

#include "analyzer/analysisring.h"
#include "analyzer/spectrumanalyzer.h"

#include <memory>
#include <vector>

namespace kv {

/** Hears the processor's input as the feed drains it from the ring. */
class InputLearner
{
public:
	virtual ~InputLearner () = default;
	/** count input frames (the mono sum), in the order they were played, at sampleRate. */
	virtual void learnInput (const float* input, size_t count, double sampleRate) = 0;
};

/** Follows the processor's levels and audio, in and out, as the feed drains them: the level
    meters and the loudness read-out. */
class LevelWatcher
{
public:
	virtual ~LevelWatcher () = default;
	/** The levels of a stretch of frames: of what the ring carried, in the order it was played,
	    and of what it had to drop. */
	virtual void watchLevels (const BlockLevels& levels, double sampleRate) = 0;
	/** count frames of both channels in and out, in the order they were played. */
	virtual void watchAudio (StereoSamples input, StereoSamples output, size_t count, double sampleRate) = 0;
};

class AnalyzerFeed
{
public:
	AnalyzerFeed ();
	~AnalyzerFeed ();

	/** The processor's ring (replacing any earlier one); readers move over to it. */
	void connect (std::shared_ptr<AnalysisRing> ring);
	/** True once a ring arrived: without one the editor says the analyzer is unavailable. */
	bool isAvailable () const { return ring != nullptr; }

	/** A display opened or closed; the ring is read only while at least one is open. */
	void addViewer ();
	void removeViewer ();

	/** The learner that hears the input drained from now on, replacing any earlier one (null:
	    none). While one is set the ring is read as for an open display. */
	void setInputLearner (InputLearner* learner);

	/** The analysis' fall, length and tilt (the editor's analyzer choices). A new length
	    starts the analysis again from silence and ends a freeze: there is no picture to hold. */
	void setSpectrumSettings (const SpectrumSettings& settings);
	/** While frozen the analysis keeps its picture: what the ring holds is drained (a learner
	    still hears it) but not analysed. */
	void setFrozen (bool state) { frozen = state; }
	bool isFrozen () const { return frozen; }

	/** The watcher that follows levels and audio from now on, replacing any earlier one (null:
	    none). While one is set the ring is read as for an open display. */
	void setLevelWatcher (LevelWatcher* watcher);
	/** True while a display of the spectrum is open (and its rounds drain the feed), not only
	    the learner or the watcher. */
	bool hasDisplay () const { return viewers > (learner ? 1 : 0) + (watcher ? 1 : 0); }

	/** Moves what the ring holds into the analysis (while a display is open) and to the learner
	    and the watcher, at most a ring's worth per call; true when a new analysis ran. A new rate re-sizes
	    the analysis and starts it from silence, with nothing of the old rate in it. */
	bool update ();
	const SpectrumAnalyzer& analyzer () const { return spectrum; }

private:
	std::shared_ptr<AnalysisRing> ring;
	SpectrumAnalyzer spectrum;
	std::vector<float> chunk;  // the ring's four channels, then the mono sums in and out
	std::vector<BlockLevels> levelChunk;
	InputLearner* learner = nullptr;
	LevelWatcher* watcher = nullptr;
	int viewers = 0;
	bool frozen = false;
};

} // namespace kv
