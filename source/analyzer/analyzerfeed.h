// The reading side of the analyzer for the editor: takes the ring the processor announced,
// drains it on the editor's timer into one SpectrumAnalyzer, and follows the rate the
// processor runs at. Open displays count themselves in, so that the processor copies nothing
// while none is open. Main thread only.
#pragma once

#include "analyzer/analysisring.h"
#include "analyzer/spectrumanalyzer.h"

#include <memory>
#include <vector>

namespace kv {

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

	/** Moves what the ring holds into the analysis, at most a ring's worth per call; true when
	    a new analysis ran. A new rate re-sizes
	    the analysis and starts it from silence, with nothing of the old rate in it. */
	bool update ();
	const SpectrumAnalyzer& analyzer () const { return spectrum; }

private:
	std::shared_ptr<AnalysisRing> ring;
	SpectrumAnalyzer spectrum;
	std::vector<float> inputChunk;
	std::vector<float> outputChunk;
	int viewers = 0;
};

} // namespace kv
