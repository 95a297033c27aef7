/*
 * Learns the long-term spectrum of two sides, a reference and a source, from the input blocks the
 * analyzer feed hands over while this session is registered as its learner, and fits one to the
 * other on a worker thread. A side learns only between startLearning and stopLearning, one side at
 * a time, and tick keeps the feed drained and the level meter current. Each fit is numbered:
 * collectFit accepts a result only when its number is the one still wanted, so forgetting or
 * abandoning drops results of fits already running. finish must run before destruction so the
 * worker is joined.
 */
#include "controller/tonematchsession.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

namespace kv {

namespace {

// The rate both analyses are configured at until learnInput reports another one.
constexpr double kLearnRate = 48000.0;

double dbToAmplitude (double db)
{
	return std::pow (10.0, db / 20.0);
}

} // namespace

ToneMatchSession::ToneMatchSession (std::shared_ptr<AnalyzerFeed> feed) : feed (std::move (feed))
{
	reference.analysis.configure (kLearnRate, SpectrumHold::average);
	source.analysis.configure (kLearnRate, SpectrumHold::average);
}

ToneMatchSession::~ToneMatchSession ()
{
	finish ();
}

std::string ToneMatchSession::unavailableReason () const
{
	if (finished)
		return "The plug-in has ended: nothing to learn";
	if (!feed || !feed->isAvailable ())
		return "No analyzer: no link to the audio part";
	return {};
}

bool ToneMatchSession::startLearning (Side side)
{
	if (!unavailableReason ().empty ())
		return false;
	// Only one side learns at a time, and the meter's round starts over.
	stopLearning ();
	Learner& learner = learnerFor (side);
	// Configuring again at the current rate empties this side, so learning starts from nothing
	// rather than adding to what was there.
	learner.analysis.configure (learner.analysis.sampleRate (), SpectrumHold::average);
	learner.frames = 0;
	forgetFit ();
	learning = side;
	// From here the feed calls learnInput with its input blocks.
	feed->setInputLearner (this);
	return true;
}

void ToneMatchSession::stopLearning ()
{
	if (!learning)
		return;
	learning.reset ();
	feed->setInputLearner (nullptr);
	roundSquares = 0.0;
	roundFrames = 0;
	meterDb = kMeterFloorDb;
}

double ToneMatchSession::learnedSeconds (Side side) const
{
	const Learner& learner = learnerFor (side);
	// Counts only blocks that were fed, for example 96000 frames at 48000 Hz give 2 seconds.
	return static_cast<double> (learner.frames) / learner.analysis.sampleRate ();
}

bool ToneMatchSession::hasLearned (Side side) const
{
	return learnerFor (side).analysis.frames () > 0;
}

const SpectrumAnalyzer& ToneMatchSession::learned (Side side) const
{
	return learnerFor (side).analysis;
}

void ToneMatchSession::clear ()
{
	stopLearning ();
	for (Learner* learner : {&reference, &source})
	{
		learner->analysis.configure (learner->analysis.sampleRate (), SpectrumHold::average);
		learner->frames = 0;
	}
	forgetFit ();
}

void ToneMatchSession::forgetFit ()
{
	shownFit.reset ();
	fitDropped = false;
	// A fit still running was asked for with what has just been forgotten.
	wantedFit = 0;
}

void ToneMatchSession::learnInput (const float* input, size_t count, double sampleRate)
{
	if (!learning || count == 0)
		return;
	double squares = 0.0;
	float peak = 0.0f;
	for (size_t i = 0; i < count; ++i)
	{
		squares += double (input[i]) * double (input[i]);
		peak = std::max (peak, std::fabs (input[i]));
	}
	// The meter counts every block; only blocks whose peak reaches kSilenceDb are learned.
	roundSquares += squares;
	roundFrames += count;
	if (peak < dbToAmplitude (kSilenceDb))
		return;
	Learner& learner = learnerFor (*learning);
	// What was learned at another rate has other bins: the side starts again.
	if (sampleRate != learner.analysis.sampleRate ())
	{
		learner.analysis.configure (sampleRate, SpectrumHold::average);
		learner.frames = 0;
	}
	// The same mono block goes in as both of feed's buffers.
	learner.analysis.feed (input, input, count);
	learner.frames += count;
}

bool ToneMatchSession::tick ()
{
	if (!learning)
		return false;
	feed->update ();
	// The round's input, whoever drained it (an open display may have been first).
	meterDb = roundFrames > 0 ? 10.0 * std::log10 (std::max (roundSquares / double (roundFrames), 1e-14)) : kMeterFloorDb;
	roundSquares = 0.0;
	roundFrames = 0;
	return true;
}

std::string ToneMatchSession::matchBlocker () const
{
	if (finished)
		return unavailableReason ();
	if (isFitting ())
		return "Matching...";
	const bool referenceLearned = hasLearned (Side::reference);
	const bool sourceLearned = hasLearned (Side::source);
	if (!referenceLearned && !sourceLearned)
		return "Learn a reference and a source first";
	if (!sourceLearned)
		return "Learn a source next";
	if (!referenceLearned)
		return "Learn a reference next";
	if (reference.analysis.sampleRate () != source.analysis.sampleRate ())
		return "Learned at two rates: learn both again";
	return {};
}

bool ToneMatchSession::startMatch (const MatchOptions& options)
{
	if (!matchBlocker ().empty ())
		return false;
	// The last worker has finished (fitting is clear); its thread only waits to be joined.
	joinWorker ();
	// The spectra are copied into the worker, so later learning cannot touch what it fits.
	LongTermSpectrum referenceSpectrum = longTermSpectrum (reference.analysis, SpectrumChannel::input);
	LongTermSpectrum sourceSpectrum = longTermSpectrum (source.analysis, SpectrumChannel::input);
	const uint64_t number = ++fitsStarted;
	// Set before the thread starts, so isFitting holds at once; the worker clears it only after
	// its result is stored.
	fitting.store (true, std::memory_order_release);
	try
	{
		worker = std::thread ([this, number, referenceSpectrum = std::move (referenceSpectrum),
		                       sourceSpectrum = std::move (sourceSpectrum), options] {
			MatchResult result;
			try
			{
				result = matchTone (referenceSpectrum, sourceSpectrum, options);
			}
			catch (const std::exception& failure)
			{
				result = MatchResult {};
				// An exception leaving a thread's function would call std::terminate; it becomes
				// the result's error instead.
				result.error = std::string ("The fit failed: ") + failure.what ();
			}
			{
				std::lock_guard<std::mutex> guard (doneLock);
				done = Finished {number, std::move (result)};
			}
			fitting.store (false, std::memory_order_release);
		});
	}
	catch (const std::system_error&)
	{
		// The thread could not be made: nothing is fitting and wantedFit keeps its old value.
		fitting.store (false, std::memory_order_release);
		return false;
	}
	wantedFit = number;
	fitDropped = false;
	return true;
}

const MatchResult* ToneMatchSession::collectFit ()
{
	if (isFitting ())
		return nullptr;
	std::optional<Finished> arrived;
	{
		std::lock_guard<std::mutex> guard (doneLock);
		// Swapping empties done, so each result is taken at most once; one whose number is not
		// wanted is thrown away.
		arrived.swap (done);
	}
	if (!arrived || arrived->number != wantedFit)
		return nullptr;
	shownFit = std::move (arrived->result);
	wantedFit = 0;
	return &*shownFit;
}

void ToneMatchSession::abandonFit ()
{
	// Nothing asked for is still to come: the last fit was collected, or none was asked for.
	if (wantedFit == 0)
		return;
	shownFit.reset ();
	wantedFit = 0;
	// Marks that a requested fit will not be shown.
	fitDropped = true;
}

void ToneMatchSession::joinWorker ()
{
	if (worker.joinable ())
		worker.join ();
}

void ToneMatchSession::finish ()
{
	// Detaching from the feed and joining the worker first means neither calls into this session
	// after it ends; finished then refuses any further learning or matching.
	stopLearning ();
	joinWorker ();
	wantedFit = 0;
	finished = true;
}

} // namespace kv
