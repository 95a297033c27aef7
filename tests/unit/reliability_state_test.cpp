// Damaged or hostile saved states: what the controller shows for them and what the processor
// plays. Found by the state fuzzer.
#include "controller/plugcontroller.h"
#include "params/parameters.h"
#include "params/statestream.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace Steinberg;
using kv::ParamIds::frequency;
using kv::ParamIds::gain;
using kv::ParamIds::q;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN ();
constexpr double kInf = std::numeric_limits<double>::infinity ();

struct StoredValueCase
{
	const char* name;
	Vst::ParamID id;
	double stored;
	double shown;
};

// The field of a record that a parameter shows.
double& fieldOf (kv::PlugParams& record, Vst::ParamID id)
{
	if (id == kv::ParamIds::kLevel)
		return record.level;
	if (id == kv::ParamIds::kRange)
		return record.range;
	auto& band = record.bands[(id - kv::ParamIds::kBandBase) / kv::ParamIds::kBandStride];
	const auto field = (id - kv::ParamIds::kBandBase) % kv::ParamIds::kBandStride;
	return field == 0 ? band.gain : field == 1 ? band.frequency : band.q;
}

TEST (ReliabilityState, ControllerShowsOnlyValuesFromZeroToOne)
{
	// A stored NaN shows as the parameter's default, the value the processor plays for it;
	// other values outside 0..1 are clamped.
	const StoredValueCase cases[] = {
	    {"NaN level", kv::ParamIds::kLevel, kNaN, 0.75},
	    {"NaN range", kv::ParamIds::kRange, kNaN, 1.0},
	    {"NaN gain", gain (2), kNaN, 0.5},
	    {"NaN frequency", frequency (0), kNaN, 0.5},
	    {"NaN Q", q (4), kNaN, kv::PlugParams {}.bands[4].q},
	    {"negative NaN gain", gain (5), -kNaN, 0.5},
	    {"infinite level", kv::ParamIds::kLevel, kInf, 1.0},
	    {"negative infinite frequency", frequency (3), -kInf, 0.0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.name);
		auto controller = owned (new kv::PlugController);
		ASSERT_EQ (controller->initialize (nullptr), kResultOk);
		// Start from a value other than the default, so that a kept old value shows.
		controller->setParamNormalized (c.id, 0.125);

		kv::PlugParams record;
		fieldOf (record, c.id) = c.stored;
		MemoryStream stream;
		ASSERT_EQ (kv::writePlugParams (&stream, record), kResultOk);
		stream.seek (0, IBStream::kIBSeekSet, nullptr);
		ASSERT_EQ (controller->setComponentState (&stream), kResultOk);
		EXPECT_NEAR (controller->getParamNormalized (c.id), c.shown, 1e-7);
		controller->terminate ();
	}
}

} // namespace
