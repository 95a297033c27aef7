/*
 * Reads the three processing options from parsed arguments, giving the defaults below when an
 * option is absent and passing the range bounds to Arguments for --block and --rate.
 */
#include "processingoptions.h"

#include "commanderror.h"

namespace kvhost {

using namespace Steinberg;

namespace {

constexpr int kDefaultBlock = 512;
// 1 << 20 = 1048576 samples, the largest block size passed as the upper bound.
constexpr int kLargestBlock = 1 << 20;
constexpr double kDefaultRate = 48000.0;
constexpr double kLowestRate = 8000.0;
constexpr double kHighestRate = 768000.0;

} // namespace

int32 sampleSizeOption (const Arguments& arguments, int32 fallback)
{
	const auto precision = arguments.value ("--precision");
	if (!precision)
		return fallback;
	if (*precision == "32")
		return Vst::kSample32;
	if (*precision == "64")
		return Vst::kSample64;
	// Any other text, for example "16", is a usage error that quotes the value given.
	throw usageError ("--precision " + *precision + ": expected 32 or 64");
}

int32 blockSizeOption (const Arguments& arguments)
{
	return arguments.integer ("--block", kDefaultBlock, 1, kLargestBlock);
}

double sampleRateOption (const Arguments& arguments)
{
	return arguments.number ("--rate", kDefaultRate, kLowestRate, kHighestRate);
}

} // namespace kvhost
