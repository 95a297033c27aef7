#include "analyzer/analyzerfeed.h"

namespace kv {

namespace {

constexpr size_t kChunkFrames = 4096;

} // namespace

AnalyzerFeed::AnalyzerFeed ()
: inputChunk (kChunkFrames)
, outputChunk (kChunkFrames)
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

bool AnalyzerFeed::update ()
{
	if (!ring || viewers == 0)
		return false;
	const double rate = ring->rate ();
	if (rate > 0.0 && rate != spectrum.sampleRate ())
	{
		ring->skipToRateStart ();
		spectrum.configure (rate);
	}
	const size_t before = spectrum.frames ();
	while (const size_t count = ring->read (inputChunk.data (), outputChunk.data (), kChunkFrames))
		spectrum.feed (inputChunk.data (), outputChunk.data (), count);
	return spectrum.frames () != before;
}

} // namespace kv
