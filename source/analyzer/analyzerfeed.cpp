#include "analyzer/analyzerfeed.h"

#include <algorithm>

namespace kv {

namespace {

constexpr size_t kChunkFrames = 4096;
constexpr size_t kLevelChunk = 256;
// The chunk's parts: the ring's channels, then the mono sums of input and output.
enum ChunkPart
{
	monoInput = AnalysisRing::kChannels,
	monoOutput,
	kChunkParts
};

void sumToMono (const float* left, const float* right, float* mono, size_t count)
{
	for (size_t i = 0; i < count; ++i)
		mono[i] = 0.5f * (left[i] + right[i]);
}

} // namespace

AnalyzerFeed::AnalyzerFeed ()
: chunk (kChunkParts * kChunkFrames)
, levelChunk (kLevelChunk)
{
	spectrum.configure (48000.0);
}

AnalyzerFeed::~AnalyzerFeed ()
{
	if (ring && viewers > 0)
		ring->removeReader ();
}

void AnalyzerFeed::connect (std::shared_ptr<AnalysisRing> newRing)
{
	if (newRing == ring)
		return;
	if (ring && viewers > 0)
		ring->removeReader ();
	ring = std::move (newRing);
	if (ring && viewers > 0)
		ring->addReader ();
	spectrum.configure (spectrum.sampleRate ());
}

void AnalyzerFeed::addViewer ()
{
	if (viewers++ == 0 && ring)
		ring->addReader ();
}

void AnalyzerFeed::removeViewer ()
{
	if (viewers == 0)
		return;
	if (--viewers == 0 && ring)
		ring->removeReader ();
}

void AnalyzerFeed::setInputLearner (InputLearner* newLearner)
{
	if (newLearner == learner)
		return;
	if (newLearner && !learner)
		addViewer ();
	else if (!newLearner)
		removeViewer ();
	learner = newLearner;
}

void AnalyzerFeed::setSpectrumSettings (const SpectrumSettings& settings)
{
	if (settings.lengthStep != spectrum.settings ().lengthStep)
		frozen = false;
	spectrum.setSettings (settings);
}

void AnalyzerFeed::setLevelWatcher (LevelWatcher* newWatcher)
{
	if (newWatcher == watcher)
		return;
	if (newWatcher && !watcher)
		addViewer ();
	else if (!newWatcher)
		removeViewer ();
	watcher = newWatcher;
}

bool AnalyzerFeed::update ()
{
	if (!ring || viewers == 0)
		return false;
	const double rate = ring->rate ();
	if (rate > 0.0 && rate != spectrum.sampleRate ())
	{
		ring->skipToRateStart ();
		spectrum.configure (rate);
		frozen = false;
	}
	// At most one ring's worth per round: a host that renders faster than real time (an offline
	// bounce) keeps the writer ahead of the reader, and reading until the ring is empty would
	// hold the editor's thread for as long as the render runs.
	const size_t before = spectrum.frames ();
	const bool displaying = hasDisplay ();
	// Without an open display nobody looks at the spectrum, and a frozen one keeps its picture:
	// the learner and the watcher take the audio without it.
	const bool analysing = displaying && !frozen;
	const auto part = [this] (int which) { return chunk.data () + static_cast<size_t> (which) * kChunkFrames; };
	const StereoBuffers input {part (AnalysisRing::inputLeft), part (AnalysisRing::inputRight)};
	const StereoBuffers output {part (AnalysisRing::outputLeft), part (AnalysisRing::outputRight)};
	for (size_t budget = AnalysisRing::kCapacity; budget > 0;)
	{
		const size_t count = ring->read (input, output, std::min (budget, kChunkFrames));
		if (count == 0)
			break;
		if (analysing || learner)
			sumToMono (input.left, input.right, part (monoInput), count);
		if (analysing)
		{
			sumToMono (output.left, output.right, part (monoOutput), count);
			spectrum.feed (part (monoInput), part (monoOutput), count);
		}
		if (learner)
			learner->learnInput (part (monoInput), count, spectrum.sampleRate ());
		if (watcher)
		{
			// The meters' levels of what the ring carried, measured here rather than on the
			// audio thread; the queue below adds what the ring had to drop.
			BlockLevels levels;
			levels.input[0].measure (input.left, count);
			levels.input[1].measure (input.right, count);
			levels.output[0].measure (output.left, count);
			levels.output[1].measure (output.right, count);
			levels.frames = static_cast<uint32_t> (count);
			watcher->watchLevels (levels, spectrum.sampleRate ());
			watcher->watchAudio ({input.left, input.right}, {output.left, output.right}, count, spectrum.sampleRate ());
		}
		budget -= count;
	}
	// The queue is emptied whether or not anyone watches, so that a watcher that comes later
	// starts with what is new.
	for (size_t budget = BlockLevelQueue::kCapacity; budget > 0;)
	{
		const size_t count = ring->levels ().pop (levelChunk.data (), std::min (budget, kLevelChunk));
		if (count == 0)
			break;
		if (watcher)
			for (size_t i = 0; i < count; ++i)
				watcher->watchLevels (levelChunk[i], spectrum.sampleRate ());
		budget -= count;
	}
	return spectrum.frames () != before;
}

} // namespace kv
