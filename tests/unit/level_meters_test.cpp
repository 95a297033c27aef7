// The level meters and "Match level": the meters' ballistics on their own, then the real
// processor's levels read through the analyzer ring by the controller's level watch, and the
// loudness match checked against libebur128's own measurement of what the processor renders.
#include "analyzer/blocklevels.h"
#include "analyzer/meterballistics.h"
#include "controller/levelmatch.h"
#include "controller/plugcontroller.h"
#include "engine/parameterranges.h"
#include "params/parameters.h"

#include "editrecorder.h"
#include "forwardingpeer.h"
#include "processortestkit.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace kv {
namespace {

using kvhost::ProcessBuffers;

constexpr double kTwoPi = 6.283185307179586;

double amplitudeOf (double db)
{
	return std::pow (10.0, db / 20.0);
}

//--- ballistics

// A block's peak and sum of squares, in single and double precision, whatever its length and
// wherever the loudest sample lies; a sample that is no number makes the sum none and leaves the
// peak, an infinite one makes both infinite.
template <typename Sample>
void expectMeasuredAsOneByOne (const std::vector<Sample>& block, float peakBefore, const char* name)
{
	SCOPED_TRACE (name);
	ChannelLevel measured;
	measured.peak = peakBefore;
	measured.squares = 1.0;
	measured.measure (block.data (), block.size ());
	float peak = peakBefore;
	double squares = 1.0;
	for (const Sample sample : block)
	{
		peak = std::max (peak, static_cast<float> (std::fabs (double (sample))));
		squares += double (sample) * double (sample);
	}
	EXPECT_EQ (measured.peak, peak);
	if (std::isnan (squares) || std::isinf (squares))
		EXPECT_EQ (std::isnan (measured.squares), std::isnan (squares));
	else
		EXPECT_NEAR (measured.squares, squares, squares * 1e-6);
}

TEST (ChannelLevel, MeasuresThePeakAndTheSumOfSquaresOfAnyBlock)
{
	const float nan = std::numeric_limits<float>::quiet_NaN ();
	const float inf = std::numeric_limits<float>::infinity ();
	std::vector<float> music (515);
	std::mt19937 random (7);
	std::uniform_real_distribution<float> level (-0.5f, 0.5f);
	for (float& sample : music)
		sample = level (random);
	std::vector<float> loudLast = music;
	loudLast.back () = -0.9f;
	std::vector<float> loudInALane = music;
	loudInALane[6] = 0.8f;
	// The loudest sample in the lane that later meets the one that is no number.
	std::vector<float> noNumber = music;
	noNumber[1] = 0.95f;
	noNumber[5] = nan;
	std::vector<float> infinite = music;
	infinite[9] = -inf;
	struct Case
	{
		const char* name;
		std::vector<float> block;
		float peakBefore;
	};
	const Case cases[] = {
	    {"nothing", {}, 0.25f},
	    {"shorter than the lanes", {0.1f, -0.7f, 0.3f}, 0.25f},
	    {"noise", music, 0.0f},
	    {"a peak from before stays", music, 0.75f},
	    {"the loudest sample last", loudLast, 0.0f},
	    {"the loudest sample in a lane", loudInALane, 0.0f},
	    {"a sample that is no number", noNumber, 0.0f},
	    {"an infinite sample", infinite, 0.0f},
	};
	for (const Case& c : cases)
	{
		expectMeasuredAsOneByOne<float> (c.block, c.peakBefore, c.name);
		expectMeasuredAsOneByOne<double> ({c.block.begin (), c.block.end ()}, c.peakBefore, c.name);
	}
}

TEST (MeterBallistics, PeakBarFallsTwentyDbPerSecondAndTheHoldMarkWaitsOneAndAHalfSeconds)
{
	MeterBallistics meter;
	meter.take (static_cast<float> (amplitudeOf (-6.0)), 0.0, 480, 48000.0);
	meter.step (0.02);
	ASSERT_NEAR (meter.peakDb (), -6.0, 1e-6);
	struct Case
	{
		double after;  // seconds of silence since the peak
		double peakDb;
		double holdDb;
	};
	const Case cases[] = {
		{0.5, -16.0, -6.0},   // the bar falls, the mark stays
		{1.4, -34.0, -6.0},
		{1.6, -38.0, -38.0},  // past the hold time the mark follows the bar down
		{2.0, -46.0, -46.0},
	};
	double elapsed = 0.0;
	for (const Case& c : cases)
	{
		meter.step (c.after - elapsed);
		elapsed = c.after;
		EXPECT_NEAR (meter.peakDb (), c.peakDb, 1e-6) << c.after << " s";
		EXPECT_NEAR (meter.holdDb (), c.holdDb, 1e-6) << c.after << " s";
	}
}

TEST (MeterBallistics, RmsOfASteadySignalIsExactWhateverTheBlockSizes)
{
	MeterBallistics meter;
	const double meanSquare = 0.125;  // a sine at -6 dBFS peak
	const uint32_t sizes[] = {32, 512, 4096, 7, 1000};
	for (int round = 0; round < 100; ++round)
		for (const uint32_t frames : sizes)
			meter.take (0.5f, meanSquare * frames, frames, 48000.0);
	EXPECT_NEAR (meter.rmsDb (), 10.0 * std::log10 (meanSquare), 1e-6);
}

TEST (MeterBallistics, ClipLightsAtFullScaleAndHoldsUntilCleared)
{
	MeterBallistics meter;
	meter.take (0.9999f, 0.0, 64, 48000.0);
	EXPECT_FALSE (meter.isClipped ());
	meter.take (1.0f, 0.0, 64, 48000.0);
	EXPECT_TRUE (meter.isClipped ());
	for (int i = 0; i < 100; ++i)
		meter.step (0.1);
	meter.restart ();
	EXPECT_TRUE (meter.isClipped ()) << "a restart keeps the light";
	meter.clearClip ();
	EXPECT_FALSE (meter.isClipped ());
}

TEST (MeterBallistics, ABlockThatIsNoNumberLightsTheClipAndLeavesTheReadingsMoving)
{
	const float infinity = std::numeric_limits<float>::infinity ();
	const double notANumber = std::numeric_limits<double>::quiet_NaN ();
	const struct
	{
		float peak;
		double squares;
	} blocks[] = {{0.25f, notANumber}, {infinity, double (infinity)}};
	for (const auto& bad : blocks)
	{
		MeterBallistics meter;
		meter.take (0.5f, 0.125 * 480, 480, 48000.0);
		meter.step (0.01);
		meter.take (bad.peak, bad.squares, 480, 48000.0);
		meter.step (0.01);
		EXPECT_TRUE (meter.isClipped ());
		// A second of silence: the bar falls; two of the sine again: the RMS reads it.
		for (int i = 0; i < 100; ++i)
		{
			meter.take (0.0f, 0.0, 480, 48000.0);
			meter.step (0.01);
		}
		EXPECT_LT (meter.peakDb (), -6.0 - 15.0);
		for (int i = 0; i < 200; ++i)
		{
			meter.take (0.5f, 0.125 * 480, 480, 48000.0);
			meter.step (0.01);
		}
		EXPECT_NEAR (meter.rmsDb (), 10.0 * std::log10 (0.125), 0.01);
	}
}

//--- the processor's levels through the ring

/** A processor and a controller of one process, connected, with the controller's level watch
    watching as an open meter view does. */
class LevelPath : public ::testing::Test
{
protected:
	void SetUp () override
	{
		processor->initialize (host.get ());
		controller->initialize (host.get ());
		controller->setComponentHandler (&edits);
		processor->connect (peer);
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, kBlock, kRate};
		processor->setupProcessing (setup);
		processor->setActive (true);
		watch ().start ();
	}
	void TearDown () override
	{
		watch ().stop ();
		processor->setActive (false);
		processor->disconnect (peer);
		processor->terminate ();
		controller->setComponentHandler (nullptr);
		controller->terminate ();
	}

	LevelWatch& watch () { return controller->getLevelWatch (); }
	/** The editor's round, the time of eight blocks after the last. */
	void tick ()
	{
		now += std::chrono::duration_cast<LevelWatch::Clock::duration> (std::chrono::duration<double> (kTickSeconds));
		watch ().tick (now);
	}

	/** The processor plays what the controller's parameters say (as a host passes them on). */
	void followController ()
	{
		processor->params.level = controller->getParamNormalized (ParamIds::kLevel);
		processor->params.bypass = controller->getParamNormalized (ParamIds::kBypass) >= 0.5;
		processor->updateCoefficients (true);
	}

	/** Plays seconds of a signal (both channels from source, per frame) in real time, the watch
	    ticking every eight blocks as the editor's timer would. Optionally keeps what went in and out. */
	template <typename Source>
	void play (double seconds, Source source, std::vector<double>* in = nullptr, std::vector<double>* out = nullptr)
	{
		ProcessBuffers buffers (Vst::kSample32, kBlock);
		const auto blocks = static_cast<int> (seconds * kRate / kBlock);
		for (int block = 0; block < blocks; ++block)
		{
			for (int32 i = 0; i < kBlock; ++i)
			{
				const auto [left, right] = source ();
				buffers.setInput (0, i, left);
				buffers.setInput (1, i, right);
			}
			processor->process (buffers.data (kBlock));
			for (int32 i = 0; i < kBlock && in && out; ++i)
				for (int32 c = 0; c < 2; ++c)
				{
					in->push_back (static_cast<float> (buffers.input (c, i)));
					out->push_back (buffers.output (c, i));
				}
			if (block % 8 == 7)
				tick ();
		}
		tick ();
	}

	/** A sine at the level (dBFS peak) on both channels. */
	auto sine (double dbfs, double frequency = 1000.0)
	{
		return [this, amplitude = amplitudeOf (dbfs), frequency] {
			const double value = amplitude * std::sin (kTwoPi * frequency * double (phase++) / kRate);
			return std::pair<double, double> {value, value};
		};
	}
	static auto silence ()
	{
		return [] { return std::pair<double, double> {0.0, 0.0}; };
	}
	/** Pink noise (Kellet's filter of white noise), independent on the two channels, about
	    -20 dBFS RMS. */
	auto pinkNoise ()
	{
		return [this] {
			double result[2];
			for (int c = 0; c < 2; ++c)
			{
				const double white = uniform (random);
				double* b = pinkState[c];
				b[0] = 0.99765 * b[0] + white * 0.0990460;
				b[1] = 0.96300 * b[1] + white * 0.2965164;
				b[2] = 0.57000 * b[2] + white * 1.0526913;
				result[c] = 0.05 * (b[0] + b[1] + b[2] + white * 0.1848);
			}
			return std::pair<double, double> {result[0], result[1]};
		};
	}

	void setLevelDb (double db)
	{
		controller->setParamNormalized (ParamIds::kLevel, kLevelRangeDb.normalized (db));
		followController ();
	}

	static constexpr double kRate = 48000.0;
	static constexpr int32 kBlock = 512;
	static constexpr double kTickSeconds = 8 * kBlock / kRate;
	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<PlugProcessor> processor = owned (new PlugProcessor);
	IPtr<PlugController> controller = owned (new PlugController);
	IPtr<kvtest::ForwardingPeer> peer = owned (new kvtest::ForwardingPeer (*controller));
	kvtest::EditRecorder edits;
	LevelWatch::Clock::time_point now = LevelWatch::Clock::now ();
	int64_t phase = 0;
	std::mt19937_64 random {35};
	std::uniform_real_distribution<double> uniform {-1.0, 1.0};
	double pinkState[2][3] = {};
};

TEST_F (LevelPath, SineReadsItsPeakAndRmsInAndOutWithTheClipLightWhereTheOutputReachesFullScale)
{
	struct Case
	{
		const char* name;
		double levelDb;
		bool bypass;
		double outPeakDb;
		double outRmsDb;
		bool outClipped;
	};
	const Case cases[] = {
		{"flat", 0.0, false, -6.0, -9.0, false},
		{"Level +12 dB", 12.0, false, 6.0, 3.0, true},
		{"Level +12 dB, bypassed", 12.0, true, -6.0, -9.0, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.name);
		// As a newly opened editor: meters from silence, lights out.
		watch ().stop ();
		watch ().start ();
		watch ().clearClip (LevelWatch::input);
		watch ().clearClip (LevelWatch::output);
		setLevelDb (c.levelDb);
		controller->setParamNormalized (ParamIds::kBypass, c.bypass ? 1.0 : 0.0);
		followController ();
		play (2.0, sine (-6.0));
		const LevelWatch::Reading in = watch ().reading (LevelWatch::input);
		const LevelWatch::Reading out = watch ().reading (LevelWatch::output);
		EXPECT_NEAR (in.peakDb, -6.0, 0.1);
		EXPECT_NEAR (in.rmsDb, -9.0, 0.1);
		EXPECT_FALSE (in.clipped);
		EXPECT_NEAR (out.peakDb, c.outPeakDb, 0.1);
		EXPECT_NEAR (out.rmsDb, c.outRmsDb, 0.1);
		EXPECT_EQ (out.clipped, c.outClipped);
		if (c.bypass)
		{
			EXPECT_EQ (out.peakDb, in.peakDb);
			EXPECT_EQ (out.rmsDb, in.rmsDb);
		}
	}
}

TEST_F (LevelPath, ClipLightHoldsThroughSilenceUntilCleared)
{
	setLevelDb (12.0);
	play (0.5, sine (-6.0));
	ASSERT_TRUE (watch ().reading (LevelWatch::output).clipped);
	play (4.0, silence ());
	const LevelWatch::Reading out = watch ().reading (LevelWatch::output);
	EXPECT_TRUE (out.clipped);
	EXPECT_LT (out.peakDb, -60.0) << "the bar fell";
	EXPECT_LT (out.holdDb, -60.0) << "the mark followed it";
	watch ().clearClip (LevelWatch::output);
	EXPECT_FALSE (watch ().reading (LevelWatch::output).clipped);
}

//--- loudness

/** BS.1770 integrated loudness of interleaved stereo, by libebur128. */
double integratedLufs (const std::vector<double>& interleaved, double rate)
{
	ebur128_state* state = ebur128_init (2, static_cast<unsigned long> (rate), EBUR128_MODE_I);
	ebur128_add_frames_double (state, interleaved.data (), interleaved.size () / 2);
	double lufs = 0.0;
	ebur128_loudness_global (state, &lufs);
	ebur128_destroy (&state);
	return lufs;
}

// The read-outs measure both channels as BS.1770 does, gated, over the last three seconds: for
// three seconds of a signal that is exactly libebur128's integrated loudness of what went in
// and what came out (a low shelf cut, so that the two differ). A mono sum would read identical
// channels 3 dB low, uncorrelated ones 6 dB low and opposite ones as silence; without the
// relative gate the quiet last second would pull the passage's figure down.
TEST_F (LevelPath, LoudnessReadsAsLibebur128MeasuresBothChannels)
{
	processor->params.bands[0].gain = 0.5 - 9.0 / 32.0;
	processor->params.bands[0].enabled = true;
	followController ();
	struct Case
	{
		const char* name;
		std::function<std::pair<double, double> ()> source;
	};
	int64_t frame = 0;
	const auto quietLastSecond = [&frame, loud = sine (-12.0)] () mutable {
		const std::pair<double, double> value = loud ();
		const double gain = frame++ < 2 * static_cast<int64_t> (kRate) ? 1.0 : 0.1;
		return std::pair<double, double> {gain * value.first, gain * value.second};
	};
	const Case cases[] = {
		{"-12 dBFS sine on both channels", sine (-12.0)},
		{"uncorrelated pink noise", pinkNoise ()},
		{"the sine in opposite phase", [s = sine (-12.0)] () mutable {
			 const auto value = s ();
			 return std::pair<double, double> {value.first, -value.second};
		 }},
		{"the sine on the left, the right silent", [s = sine (-12.0)] () mutable {
			 return std::pair<double, double> {s ().first, 0.0};
		 }},
		{"two seconds loud, the last one 20 LU quieter", quietLastSecond},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.name);
		watch ().stop ();
		watch ().start ();
		std::vector<double> in;
		std::vector<double> out;
		play (3.0, c.source, &in, &out);
		ASSERT_TRUE (watch ().loudness (LevelWatch::input) && watch ().loudness (LevelWatch::output));
		EXPECT_NEAR (*watch ().loudness (LevelWatch::input), integratedLufs (in, kRate), 0.1);
		EXPECT_NEAR (*watch ().loudness (LevelWatch::output), integratedLufs (out, kRate), 0.1);
	}
	watch ().stop ();
	watch ().start ();
	play (3.0, sine (-12.0));
	EXPECT_NEAR (*watch ().loudness (LevelWatch::input), -12.0, 0.1) << "a 1 kHz sine reads its level";
}

//--- Match level

// As loud by libebur128's stereo measurement of both, also where the setting changes how alike
// the channels are: a side-heavy recording (rumbling sides, a thin middle) through a low shelf
// grows in its sides, which a mono sum never hears.
TEST_F (LevelPath, MatchLevelMakesTheOutputAsLoudAsTheInputAndUndoTakesItBack)
{
	struct Case
	{
		const char* name;
		std::vector<int> boostedBands;
		double boostDb;
		bool sideHeavy;
	};
	const Case cases[] = {
		{"pink noise through both shelves +6 dB", {0, kNumBands - 1}, 6.0, false},
		{"a side-heavy recording through a low shelf +12 dB at 500 Hz", {0}, 12.0, true},
	};
	double rumble = 0.0;
	const auto sideHeavy = [&] {
		const double middle = 0.02 * uniform (random);
		rumble = 0.985 * rumble + 0.015 * uniform (random);
		const double side = 4.0 * rumble;
		return std::pair<double, double> {middle + side, middle - side};
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.name);
		watch ().stop ();
		watch ().start ();
		setLevelDb (0.0);
		processor->params = PlugParams {};
		for (const int band : c.boostedBands)
			processor->params.bands[band].gain = kBandGainRangeDb.normalized (c.boostDb);
		if (c.sideHeavy)
			processor->params.bands[0].frequency = std::log (500.0 / kLowShelfFrequencyRange.min) / kLowShelfFrequencyRange.lnSpan;
		followController ();
		const std::function<std::pair<double, double> ()> source =
			c.sideHeavy ? std::function<std::pair<double, double> ()> (sideHeavy) : pinkNoise ();
		const double levelBefore = controller->getParamNormalized (ParamIds::kLevel);
		play (4.0, source);
		ASSERT_TRUE (watch ().loudness (LevelWatch::input) && watch ().loudness (LevelWatch::output));
		ASSERT_GT (*watch ().loudness (LevelWatch::output) - *watch ().loudness (LevelWatch::input), 3.0);

		ASSERT_TRUE (matchLevel (*controller, watch ()));
		EXPECT_FALSE (controller->getPresetStatus ().messageIsProblem);
		EXPECT_NE (controller->getPresetStatus ().message.find ("Level moved by -"), std::string::npos)
			<< controller->getPresetStatus ().message;
		EXPECT_EQ (controller->getHistory ().size (), 1u);
		followController ();

		std::vector<double> in;
		std::vector<double> out;
		play (10.0, source, &in, &out);
		EXPECT_NEAR (integratedLufs (out, kRate), integratedLufs (in, kRate), 0.3);

		ASSERT_TRUE (controller->undo ());
		EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), levelBefore);
	}
}

// Right after a match the output's figure does not drop to "--": it reads the last one moved by
// Level's move, marked as settling, until a second of the new output is measured.
TEST_F (LevelPath, AfterMatchLevelTheOutputFigureSettlesWithoutAGap)
{
	processor->params.bands[0].gain = kBandGainRangeDb.normalized (9.0);
	followController ();
	play (4.0, pinkNoise ());
	const double outputBefore = *watch ().loudness (LevelWatch::output);
	const double levelBefore = kLevelRangeDb.plain (controller->getParamNormalized (ParamIds::kLevel));
	ASSERT_TRUE (matchLevel (*controller, watch ()));
	const double moved = kLevelRangeDb.plain (controller->getParamNormalized (ParamIds::kLevel)) - levelBefore;
	followController ();

	const LevelWatch::Reading settling = watch ().reading (LevelWatch::output);
	ASSERT_TRUE (settling.lufs);
	EXPECT_TRUE (settling.lufsSettling);
	EXPECT_NEAR (*settling.lufs, outputBefore + moved, 1e-9);
	EXPECT_FALSE (matchLevel (*controller, watch ())) << "no second match on a figure not yet measured";
	EXPECT_NE (controller->getPresetStatus ().message.find ("still measured"), std::string::npos);

	play (1.5, pinkNoise ());
	const LevelWatch::Reading measured = watch ().reading (LevelWatch::output);
	ASSERT_TRUE (measured.lufs);
	EXPECT_FALSE (measured.lufsSettling);
	EXPECT_NEAR (*measured.lufs, *watch ().loudness (LevelWatch::input), 0.5);
}

TEST_F (LevelPath, MatchLevelWithTooLittleSignalSaysSoAndChangesNothing)
{
	struct Case
	{
		const char* name;
		double noiseSeconds;
		double silenceSeconds;
	};
	const Case cases[] = {
		{"silence", 0.0, 4.0},
		{"half a second of noise", 0.5, 0.0},
		{"half a second of noise in silence", 0.5, 3.0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.name);
		watch ().stop ();
		watch ().start ();
		const double levelBefore = controller->getParamNormalized (ParamIds::kLevel);
		play (c.noiseSeconds, pinkNoise ());
		play (c.silenceSeconds, silence ());
		EXPECT_FALSE (matchLevel (*controller, watch ()));
		EXPECT_TRUE (controller->getPresetStatus ().messageIsProblem);
		EXPECT_NE (controller->getPresetStatus ().message.find ("too little signal"), std::string::npos);
		EXPECT_EQ (controller->getParamNormalized (ParamIds::kLevel), levelBefore);
		EXPECT_FALSE (controller->canUndo ());
		EXPECT_TRUE (edits.calls.empty ());
	}
}

TEST (LevelMatch, WithoutTheConnectionToTheAudioPartItSaysSoAndChangesNothing)
{
	auto lone = owned (new PlugController);
	lone->initialize (nullptr);
	const double levelBefore = lone->getParamNormalized (ParamIds::kLevel);
	EXPECT_FALSE (matchLevel (*lone, lone->getLevelWatch ()));
	EXPECT_TRUE (lone->getPresetStatus ().messageIsProblem);
	EXPECT_NE (lone->getPresetStatus ().message.find ("keeps the editor apart from the audio part"), std::string::npos);
	EXPECT_EQ (lone->getPresetStatus ().message.find ("too little signal"), std::string::npos);
	EXPECT_EQ (lone->getParamNormalized (ParamIds::kLevel), levelBefore);
	lone->terminate ();
}

TEST (LevelMatch, NewLevelStaysWithinItsRange)
{
	struct Case
	{
		double levelDb;
		double inputLufs;
		double outputLufs;
		double matchedDb;
	};
	const Case cases[] = {
		{0.0, -20.0, -15.5, -4.5},
		{6.0, -10.0, -30.0, kLevelRangeDb.max},
		{-30.0, -40.0, -20.0, kLevelRangeDb.min},
	};
	for (const Case& c : cases)
		EXPECT_DOUBLE_EQ (*matchedLevelDb (c.levelDb, c.inputLufs, c.outputLufs), c.matchedDb);
	EXPECT_FALSE (matchedLevelDb (0.0, std::nullopt, -20.0));
}

} // namespace
} // namespace kv
