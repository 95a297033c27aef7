// The editor's tone match, kept by the controller so that it outlives the editor: learns the
// long-term spectra of a reference and a source from the analyzer's input while the host plays,
// and fits the bands to them on a worker thread of its own. The fitted result waits for the
// editor's timer to collect it; nothing here touches the audio thread. Main thread only, except
// for the worker, which sees nothing but copies of the spectra and its own result slot.
#pragma once

#include "analyzer/analyzerfeed.h"
#include "analyzer/spectrumanalyzer.h"
#include "match/tonematch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kv {

class ToneMatchSession : public InputLearner
{
public:
	enum class Side
	{
		reference,
		source
	};
	/** Input quieter than this (peak, dBFS) is a stopped host, not part of the recording. */
	static constexpr double kSilenceDb = -100.0;
	/** The meter's reading when no input arrived in the last round. */
	static constexpr double kMeterFloorDb = SpectrumAnalyzer::kFloorDb;

	explicit ToneMatchSession (std::shared_ptr<AnalyzerFeed> feed);
	/** Stops learning and waits for a running fit. */
	~ToneMatchSession () override;

	/** Why nothing can be learned here (no analyzer, or the controller has ended); empty when
	    learning works. */
	std::string unavailableReason () const;

	/** Starts learning one side again from nothing (stopping the other side's learning): a new
	    press is a new recording, and a pause in the playing needs none, since silence is left
	    out. The last fit, made from what the side learned before, is forgotten. False when
	    learning is unavailable. */
	bool startLearning (Side side);
	void stopLearning ();
	std::optional<Side> learningSide () const { return learning; }
	/** Seconds of input a side has learned, and whether it has learned anything. */
	double learnedSeconds (Side side) const;
	bool hasLearned (Side side) const;
	/** A side's learned analysis (input channel; mean power per bin). */
	const SpectrumAnalyzer& learned (Side side) const;
	/** The RMS level of the input the last round drained, in dBFS (kMeterFloorDb without any). */
	double inputLevelDb () const { return meterDb; }
	/** Forgets both sides and the last fit (learning stops). */
	void clear ();

	/** Why Match cannot start now, as the next step to take (learn a side, learn again at one
	    rate, wait for the fit); empty when it can. */
	std::string matchBlocker () const;
	/** Starts fitting the learned spectra on the worker; false, starting nothing, when
	    matchBlocker says why not or the thread cannot start. */
	bool startMatch (const MatchOptions& options);
	bool isFitting () const { return fitting.load (std::memory_order_acquire); }
	/** A fit that finished since the last call, once (later calls return null until the next
	    finishes); it stays readable as lastFit. */
	const MatchResult* collectFit ();
	/** The last collected fit, or null (none yet, or cleared). */
	const MatchResult* lastFit () const { return shownFit ? &*shownFit : nullptr; }
	/** The running fit's result is not wanted (the editor that asked for it closed): it is
	    dropped when it arrives, and the fit shown before goes too, as it no longer is the last. */
	void abandonFit ();
	/** Whether the last fit asked for was dropped by a closing editor (until Match, Clear or a
	    new learning). */
	bool wasFitDropped () const { return fitDropped; }

	/** The editor's timer: drains the analyzer into the learning side. True when the panel has
	    something new to show (input learned or a fit finished). */
	bool tick ();

	/** The controller ends: learning stops, a running fit is waited for, nothing starts again. */
	void finish ();

	//--- InputLearner
	void learnInput (const float* input, size_t count, double sampleRate) override;

private:
	struct Learner
	{
		SpectrumAnalyzer analysis;
		size_t frames = 0;
	};
	Learner& learnerFor (Side side) { return side == Side::reference ? reference : source; }
	const Learner& learnerFor (Side side) const { return side == Side::reference ? reference : source; }
	void joinWorker ();
	/** Forgets the last fit and any fit running. */
	void forgetFit ();

	std::shared_ptr<AnalyzerFeed> feed;
	Learner reference;
	Learner source;
	std::optional<Side> learning;
	bool finished = false;
	// The meter: the input drained in the current round.
	double roundSquares = 0.0;
	size_t roundFrames = 0;
	double meterDb = kMeterFloorDb;

	// The worker and its hand-over: the worker writes `done` under the lock, then clears
	// `fitting`; the main thread reads `done` only after seeing `fitting` cleared. Fits are
	// numbered; only the one still wanted is shown (0: none, after Clear, a closed editor or the
	// wanted one's collection).
	struct Finished
	{
		uint64_t number = 0;
		MatchResult result;
	};
	std::thread worker;
	std::mutex doneLock;
	std::optional<Finished> done;
	std::atomic<bool> fitting {false};
	uint64_t fitsStarted = 0;
	uint64_t wantedFit = 0;
	std::optional<MatchResult> shownFit;
	bool fitDropped = false;
};

} // namespace kv
