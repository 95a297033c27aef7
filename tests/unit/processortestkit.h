// Small helpers for driving a PlugProcessor directly in unit tests.
#pragma once

#include "params/parameters.h"
#include "processor/plugprocessor.h"

#include "parameterchanges.h"
#include "processbuffers.h"

#include "public.sdk/source/common/memorystream.h"

#include <vector>

namespace kvtest {

using namespace Steinberg;

/** An initialized processor, set up and activated. */
inline IPtr<kv::PlugProcessor> activeProcessor (double sampleRate = 48000.0, int32 maxBlock = 512,
                                                int32 sampleSize = Vst::kSample32)
{
	auto processor = owned (new kv::PlugProcessor);
	processor->initialize (nullptr);
	Vst::ProcessSetup setup {Vst::kRealtime, sampleSize, maxBlock, sampleRate};
	processor->setupProcessing (setup);
	processor->setActive (true);
	return processor;
}

/** The processor's state stream as bytes. */
inline std::vector<uint8> stateBytes (kv::PlugProcessor& processor)
{
	auto stream = owned (new MemoryStream);
	processor.getState (stream);
	const auto* data = reinterpret_cast<const uint8*> (stream->getData ());
	return std::vector<uint8> (data, data + stream->getSize ());
}

/** A stream over a copy of the bytes, positioned at the start. */
inline IPtr<MemoryStream> streamOf (const std::vector<uint8>& bytes)
{
	auto stream = owned (new MemoryStream);
	int32 written = 0;
	stream->write (const_cast<uint8*> (bytes.data ()), static_cast<int32> (bytes.size ()), &written);
	stream->seek (0, IBStream::kIBSeekSet, nullptr);
	return stream;
}

} // namespace kvtest
