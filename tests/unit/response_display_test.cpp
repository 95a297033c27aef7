// The response display: what it draws is what the processor plays, at the processor's rate;
// its mappings round-trip; mouse gestures on handles are bracketed edits of the right values;
// it follows the host, state loads and rate changes, and does no work when nothing changed.
#include "controller/plugcontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/kvhintline.h"
#include "editor/kvlistenbutton.h"
#include "editor/kvmatchpanel.h"
#include "editor/kvresponsedisplay.h"
#include "editor/wheelsteps.h"
#include "params/parameters.h"
#include "params/peermessages.h"
#include "params/statestream.h"

#include "fixtures/viewsearch.h"
#include "forwardingpeer.h"
#include "handlelabelchecks.h"
#include "processortestkit.h"

#include "componenthandler.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <random>

namespace kv {
namespace {

using namespace VSTGUI;
using Call = kvhost::RecordingComponentHandler::Call;
using CallKind = kvhost::RecordingComponentHandler::Kind;

// Used only to turn each probe frequency into the per-sample phase step of its rotating phasor in
// processorResponseDb.
constexpr double kPi = 3.14159265358979323846;

/** A controller with an open headless editor, its response display and a recording host. */
class ResponseDisplay : public testing::Test
{
protected:
	// Order matters: the controller is initialised before it takes a state, the band frequencies
	// are spread after the state load so that load does not replace them, and the editor is opened
	// last so the display starts from these values.
	void SetUp () override
	{
		VSTGUI::getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		// The controller gets the host application here; the processor below is initialised
		// without one, as it is only read for its state bytes.
		controller->initialize (host.get ());
		// As a host does: the controller follows a fresh processor's state (every band on).
		auto processor = owned (new PlugProcessor);
		processor->initialize (nullptr);
		// stateBytes serialises the fresh processor and streamOf wraps those bytes as a stream, so
		// the controller starts from the processor's own default record.
		controller->setComponentState (kvtest::streamOf (kvtest::stateBytes (*processor)));
		processor->terminate ();
		// The peaking bands start at the same place; apart, each handle can be grabbed.
		for (int band = 1; band < kNumBands - 1; ++band)
			controller->setParamNormalized (ParamIds::frequency (band), 0.2 * band);
		// The recording handler is attached after the starting values are set and before the
		// editor exists.
		controller->setComponentHandler (&handler);
		view = owned (controller->createView ("editor"));
		// The view must be a VST3Editor; this raw pointer stays valid only while view owns the
		// editor.
		editor = dynamic_cast<VST3Editor*> (view.get ());
		ASSERT_NE (editor, nullptr);
		// kPlatformTypeHeadless opens the editor without a window, so the frame renders into a
		// pixel buffer that tests read back.
		ASSERT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultOk);
		// The display is located by walking the editor's view tree, not by tag.
		findDisplay (editor->getFrame ());
		ASSERT_NE (display, nullptr);
		// One render up front draws the first state and clears pending redraws, so tests that
		// inspect dirty rectangles see only what their own change caused.
		frame ().render ();
	}
	void TearDown () override
	{
		// editor is null when a test has already closed it with removed(), as the listen test
		// does, so it is not removed twice.
		if (editor)
			editor->removed ();
		// The handler is detached before terminate so the controller keeps no pointer to this
		// fixture's member after the test.
		controller->setComponentHandler (nullptr);
		controller->terminate ();
	}

	// Searches depth first and does not stop at a match, so if more than one response display were
	// present the last one visited would be kept.
	void findDisplay (CView* view)
	{
		if (auto* found = dynamic_cast<KvResponseDisplay*> (view))
			display = found;
		if (auto* container = dynamic_cast<CViewContainer*> (view))
			for (uint32_t i = 0; i < container->getNbViews (); ++i)
				findDisplay (container->getView (i));
	}

	CFrame& frame () { return *editor->getFrame (); }
	/** A band's handle centre in frame coordinates, where the mouse must go. */
	CPoint handleInFrame (int band) { return display->translateToFrame (display->handleCentre (band)); }
	// set and value work directly on the controller's normalised 0..1 values, as a host automation
	// change would, not through the handler.
	void set (Vst::ParamID id, double value) { controller->setParamNormalized (id, value); }
	double value (Vst::ParamID id) { return controller->getParamNormalized (id); }

	// Mouse events go to the frame in frame coordinates, as a host delivers them.
	void press (CPoint where, int32_t buttons) { frame ().onMouseDown (where, CButtonState (buttons)); }
	void moveTo (CPoint where, int32_t buttons) { frame ().onMouseMoved (where, CButtonState (buttons)); }
	void release (CPoint where, int32_t buttons) { frame ().onMouseUp (where, CButtonState (buttons)); }
	// A drag is a press, a move to the midpoint, a move to the end and a release, all with the
	// left button plus modifiers; from (100, 50) to (140, 20) it passes (120, 35), so the display
	// sees more than one move.
	void drag (CPoint from, CPoint to, int32_t modifiers = 0)
	{
		press (from, kLButton | modifiers);
		moveTo (CPoint ((from.x + to.x) / 2., (from.y + to.y) / 2.), kLButton | modifiers);
		moveTo (to, kLButton | modifiers);
		release (to, kLButton | modifiers);
	}

	/** Every performEdit lies between a beginEdit and an endEdit of its parameter, and every
	    beginEdit is ended; returns the last value performed per parameter. */
	std::map<Vst::ParamID, double> bracketedEdits ()
	{
		// open counts unfinished gestures per parameter; operator[] starts a parameter at zero on
		// first use.
		std::map<Vst::ParamID, int> open;
		std::map<Vst::ParamID, double> last;
		for (const Call& call : handler.calls)
		{
			// The post-increment compares the count before this begin, which must be zero;
			// likewise the post-decrement below requires exactly one open gesture before an
			// endEdit closes it.
			if (call.kind == CallKind::beginEdit)
				EXPECT_EQ (open[call.id]++, 0) << "nested beginEdit of " << call.id;
			else if (call.kind == CallKind::endEdit)
				EXPECT_EQ (open[call.id]--, 1) << "endEdit without beginEdit of " << call.id;
			else if (call.kind == CallKind::performEdit)
			{
				EXPECT_EQ (open[call.id], 1) << "performEdit outside a gesture of " << call.id;
				// Only performEdit calls fill last, so a parameter that was begun and ended
				// without any edit is absent from the result.
				last[call.id] = call.value;
			}
		}
		// Any count left nonzero means a gesture was never ended, or ended twice, which leaves a
		// negative count.
		for (const auto& [id, count] : open)
			EXPECT_EQ (count, 0) << "gesture of " << id << " not ended";
		return last;
	}
	int beginsOf (Vst::ParamID id) const
	{
		int begins = 0;
		// The comparison adds 1 for each beginEdit of id and 0 for every other call.
		for (const Call& call : handler.calls)
			begins += call.kind == CallKind::beginEdit && call.id == id;
		return begins;
	}

	// Fixture members are built fresh for each test, before SetUp runs, in declaration order.
	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<PlugController> controller = owned (new PlugController);
	kvhost::RecordingComponentHandler handler;
	// view owns the editor; editor and display are non-owning pointers into it and are only valid
	// while the editor is attached.
	IPtr<IPlugView> view;
	VST3Editor* editor = nullptr;
	KvResponseDisplay* display = nullptr;
};

//------------------------------------------------------------------------
// What you see is what you hear

/** Random settings that reach every case: bands at exactly 0 dB, switched off, Range 0 and
    small, Bypass. */
PlugParams randomSettings (std::mt19937& random)
{
	// The number of draws varies with the branches taken, but a fixed seed still gives a
	// repeatable sequence of records.
	std::uniform_real_distribution<double> unit (0.0, 1.0);
	PlugParams record;
	// About one record in five is bypassed.
	record.bypass = unit (random) < 0.2;
	record.level = unit (random);
	const double rangeChoice = unit (random);
	// Range is exactly 0 with probability 0.15, exactly 0.004 with another 0.15 (rangeChoice from
	// 0.15 to 0.3), otherwise a fresh uniform value.
	record.range = rangeChoice < 0.15 ? 0.0 : rangeChoice < 0.3 ? 0.004 : unit (random);
	for (BandParams& band : record.bands)
	{
		// Gain is exactly 0.5 in about 15% of bands, the exact 0 dB case of the doc comment;
		// otherwise it is uniform.
		band.gain = unit (random) < 0.15 ? 0.5 : unit (random);
		band.frequency = unit (random);
		band.q = unit (random);
		// About three bands in four are switched on.
		band.enabled = unit (random) < 0.75;
	}
	return record;
}

/** The processor's response in dB at the frequencies, from its impulse response (64-bit
    samples, run until the tail has died away), without its output level. */
std::vector<double> processorResponseDb (const PlugParams& record, double rate,
                                         const std::vector<double>& frequencies)
{
	// The block size is also the maximum block size given in the process set-up.
	constexpr int32 kBlock = 4096;
	auto processor = owned (new PlugProcessor);
	processor->initialize (nullptr);
	// 64-bit samples, as the doc comment says, so the measurement itself adds little rounding
	// against the 0.01 dB tolerance.
	Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample64, kBlock, rate};
	processor->setupProcessing (setup);
	auto state = owned (new MemoryStream);
	writePlugParams (state, record);
	state->seek (0, IBStream::kIBSeekSet, nullptr);
	// The record reaches the processor in the same stream format the controller reads, so both
	// sides see identical settings.
	processor->setState (state);
	processor->setActive (true);

	kvhost::ProcessBuffers buffers (Vst::kSample64, kBlock);
	// sums[f] accumulates h[n]·e^(−j2πfn/rate) over the impulse response; phasors[f] holds the
	// current e^(−j2πfn/rate), starting at 1 for n = 0, and steps[f] is its per-sample rotation.
	std::vector<std::complex<double>> sums (frequencies.size ());
	std::vector<std::complex<double>> phasors (frequencies.size (), 1.0);
	std::vector<std::complex<double>> steps;
	for (double hz : frequencies)
		steps.push_back (std::polar (1.0, -2.0 * kPi * hz / rate));
	// The run is capped at 30 seconds of samples; at 48 kHz that is 1,440,000 samples, about 352
	// blocks of 4096.
	const int64_t maxSamples = static_cast<int64_t> (rate * 30.0);
	for (int64_t start = 0; start < maxSamples; start += kBlock)
	{
		// The whole input block is rewritten each time: a unit impulse at the very first sample,
		// silence after it.
		for (int32 i = 0; i < kBlock; ++i)
			buffers.setInput (0, i, start == 0 && i == 0 ? 1.0 : 0.0);
		// The processor's output for this block is read back from the same buffers object.
		processor->process (buffers.data (kBlock));
		double blockEnergy = 0.0;
		for (int32 i = 0; i < kBlock; ++i)
		{
			const double sample = buffers.output (0, i);
			blockEnergy += sample * sample;
			for (size_t f = 0; f < frequencies.size (); ++f)
			{
				// Multiplying the sample by the phasor before stepping it pairs sample n with
				// e^(−j2πfn/rate).
				sums[f] += sample * phasors[f];
				phasors[f] *= steps[f];
			}
		}
		// Renormalising once per block, every 4096 rotations, bounds the magnitude drift of
		// repeated complex multiplication.
		for (auto& phasor : phasors)
			phasor /= std::abs (phasor);  // keep the rotation on the unit circle
		// The tail counts as gone only after the first second of samples and once a whole block's
		// energy is below 1e-30; otherwise the loop runs to the 30 s cap.
		if (start > rate && blockEnergy < 1e-30)
			break;
	}
	processor->setActive (false);
	processor->terminate ();

	// The output level is removed in dB: level 0.75 gives 0.75·48 − 36 = 0 dB, level 0 gives −36
	// dB and level 1 gives +12 dB; with bypass the test subtracts nothing.
	const double levelDb = record.bypass ? 0.0 : record.level * 48.0 - 36.0;
	std::vector<double> db;
	// For a unit impulse, the magnitude of each sum is the gain at that frequency, converted here
	// to dB.
	for (const auto& sum : sums)
		db.push_back (20.0 * std::log10 (std::abs (sum)) - levelDb);
	return db;
}

// Seed 14 fixes the random records, so a failure reproduces.
TEST_F (ResponseDisplay, ShowsWhatTheProcessorPlaysAtEachRate)
{
	std::mt19937 random (14);
	// The peer forwards every message it receives to the controller, acting as the host's
	// connection between the two sides.
	auto peer = owned (new kvtest::ForwardingPeer (*controller));
	for (const double rate : {44100.0, 48000.0, 96000.0})
	{
		// The rate travels as a host delivers it: from the processor's set-up through the connection.
		auto announcer = owned (new PlugProcessor);
		// A new processor per rate is connected only long enough for setupProcessing to announce
		// the rate; the display must already hold it once that processor is gone.
		announcer->initialize (host.get ());
		announcer->connect (peer);
		Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, rate};
		announcer->setupProcessing (setup);
		announcer->disconnect (peer);
		announcer->terminate ();
		// Exact comparison: the rate must arrive unchanged as the same double.
		ASSERT_EQ (display->getSampleRate (), rate);

		for (int trial = 0; trial < 5; ++trial)
		{
			const PlugParams record = randomSettings (random);
			auto state = owned (new MemoryStream);
			writePlugParams (state, record);
			state->seek (0, IBStream::kIBSeekSet, nullptr);
			// The curve is read right after the load, so the display must reflect the new record
			// by the time setComponentState returns.
			ASSERT_EQ (controller->setComponentState (state), kResultOk);

			const std::vector<double>& shown = display->getShownCurve ();
			const ResponseAxes& axes = display->getAxes ();
			ASSERT_GT (shown.size (), 50u);
			std::vector<int> columns;
			std::vector<double> frequencies;
			for (int i = 0; i < 50; ++i)
			{
				// Fifty columns spread evenly over the curve, both ends included: with 501 points,
				// i·500/49 in integer division gives 0, 10, 20, 30, 40, 51, … 500.
				columns.push_back (static_cast<int> (i * (shown.size () - 1) / 49));
				// Each column's frequency comes from the display's own axis mapping, so processor
				// and display are compared at the same frequency, within 0.01 dB.
				frequencies.push_back (axes.hzForColumn (columns.back ()));
			}
			// processorResponseDb builds a separate processor at this rate, so nothing is shared
			// with the display's own computation.
			const std::vector<double> heard = processorResponseDb (record, rate, frequencies);
			for (size_t i = 0; i < columns.size (); ++i)
				EXPECT_NEAR (shown[columns[i]], heard[i], 0.01)
				    << rate << " Hz, trial " << trial << ", " << frequencies[i] << " Hz";
		}
	}
}

// Before any rate message the display assumes 48 kHz and its axis ends at 20 kHz.
TEST_F (ResponseDisplay, DrawsAt48kWithoutMessageAndFollowsARateChange)
{
	set (ParamIds::gain (5), 1.0);  // HF +16 dB: the high shelf's design differs near Nyquist
	EXPECT_EQ (display->getSampleRate (), 48000.0);
	EXPECT_DOUBLE_EQ (display->getAxes ().highHz, 20000.0);
	const std::vector<double> at48k = display->getShownCurve ();
	// Rendering clears the dirty rectangles so the checks below see only what the rate message
	// caused.
	frame ().render ();

	// The message is built by hand with the ID and attribute from the peer messages header and
	// passed straight to notify.
	auto rate = owned (new Vst::HostMessage);
	rate->setMessageID (kSampleRateMessage);
	rate->getAttributes ()->setFloat (kSampleRateAttribute, 96000.0);
	ASSERT_EQ (controller->notify (rate), kResultOk);
	// The open display asks for a redraw of its own area, and nothing else.
	ASSERT_EQ (frame ().getDirtyRects ().size (), 1u);
	EXPECT_EQ (frame ().getDirtyRects ()[0], display->getFrameRect ());
	EXPECT_EQ (display->getSampleRate (), 96000.0);
	EXPECT_NE (display->getShownCurve ().back (), at48k.back ());

	// A rate below 40 kHz ends the axis just below its Nyquist frequency.
	rate->getAttributes ()->setFloat (kSampleRateAttribute, 32000.0);
	controller->notify (rate);
	// At 32 kHz Nyquist is 16 kHz; the axis must stop below it but within 200 Hz of it.
	EXPECT_LT (display->getAxes ().highHz, 16000.0);
	EXPECT_GT (display->getAxes ().highHz, 15800.0);
}

//------------------------------------------------------------------------
// Mappings

TEST_F (ResponseDisplay, PositionsAndValuesRoundTrip)
{
	// Positions step by 7.25 and 3.5 units, so most do not fall on whole units, and each must
	// survive a round trip to within 1e-9.
	const ResponseAxes& axes = display->getAxes ();
	for (double x = axes.left; x <= axes.right; x += 7.25)
		EXPECT_NEAR (axes.xForHz (axes.hzForX (x)), x, 1e-9);
	for (double y = axes.top; y <= axes.bottom; y += 3.5)
		EXPECT_NEAR (axes.yForDb (axes.dbForY (y)), y, 1e-9);
	// At this rate the axis spans 20 Hz to 20 kHz from left to right, and its top is +18 dB.
	EXPECT_NEAR (axes.hzForX (axes.left), 20.0, 1e-9);
	EXPECT_NEAR (axes.hzForX (axes.right), 20000.0, 1e-6);
	EXPECT_NEAR (axes.dbForY (axes.top), 18.0, 1e-12);

	// A handle sits where its values are, and its position gives the same values back.
	std::mt19937 random (7);
	std::uniform_real_distribution<double> unit (0.0, 1.0);
	// Trials cycle through the bands with a fresh frequency, a gain within 0.2..0.8 and Range of
	// at least 0.3, since with Range 0 the handle's height would not follow the gain.
	for (int trial = 0; trial < 20; ++trial)
	{
		const int band = trial % kNumBands;
		const double frequency = unit (random);
		const double gain = 0.2 + 0.6 * unit (random);
		set (ParamIds::kRange, 0.3 + 0.7 * unit (random));
		set (ParamIds::frequency (band), frequency);
		set (ParamIds::gain (band), gain);
		// handleCentre is in display coordinates, the same coordinates frequencyValueAt and
		// gainValueAt take.
		const CPoint centre = display->handleCentre (band);
		EXPECT_NEAR (display->frequencyValueAt (band, centre.x), frequency, 1e-9) << trial;
		EXPECT_NEAR (display->gainValueAt (band, centre.y), gain, 1e-9) << trial;
	}
}

//------------------------------------------------------------------------
// Gestures

TEST_F (ResponseDisplay, DragsMoveFrequencyAndGainAsOneGesture)
{
	// divisor scales the pointer's movement down: the handle is expected to move by move /
	// divisor, so a plain drag of (40, −30) moves it 40 right and 30 up.
	struct Case
	{
		const char* name;
		int band;
		CPoint move;
		int32_t modifiers;
		double divisor;
	};
	const Case cases[] = {
	    {"drag", 2, CPoint (40., -30.), 0, 1.0},
	    {"fine drag with Shift", 3, CPoint (40., -30.), kShift, KvResponseDisplay::kFineDragDivisor},
	    {"drag of a shelf", 0, CPoint (-25., 20.), 0, 1.0},
	};
	// Range 0.8 lets vertical movement change the gain; with Range 0 it would not, as the next
	// test shows.
	set (ParamIds::kRange, 0.8);
	for (const Case& test : cases)
	{
		SCOPED_TRACE (test.name);
		// Each case starts from an empty call log, so indexes 0, 1 and the last two refer to this
		// drag alone.
		handler.calls.clear ();
		const CPoint centre = display->handleCentre (test.band);
		// Expectations come from the handle's position before the drag: the band's values at the
		// target point in display coordinates.
		const double expectedFrequency = display->frequencyValueAt (test.band, centre.x + test.move.x / test.divisor);
		const double expectedGain = display->gainValueAt (test.band, centre.y + test.move.y / test.divisor);
		const CPoint from = handleInFrame (test.band);
		drag (from, from + test.move, test.modifiers);

		auto last = bracketedEdits ();
		EXPECT_NEAR (value (ParamIds::frequency (test.band)), expectedFrequency, 1e-12);
		EXPECT_NEAR (value (ParamIds::gain (test.band)), expectedGain, 1e-12);
		// Exact equality: the controller's value must be the very last value sent to the host.
		EXPECT_EQ (last[ParamIds::frequency (test.band)], value (ParamIds::frequency (test.band)));
		EXPECT_EQ (last[ParamIds::gain (test.band)], value (ParamIds::gain (test.band)));
		// Both parameters are begun at the press and ended at the release.
		ASSERT_GE (handler.calls.size (), 4u);
		EXPECT_EQ (handler.calls[0].kind, CallKind::beginEdit);
		EXPECT_EQ (handler.calls[1].kind, CallKind::beginEdit);
		EXPECT_EQ (handler.calls[handler.calls.size () - 2].kind, CallKind::endEdit);
		EXPECT_EQ (handler.calls.back ().kind, CallKind::endEdit);
		EXPECT_EQ (beginsOf (ParamIds::frequency (test.band)), 1);
		EXPECT_EQ (beginsOf (ParamIds::gain (test.band)), 1);
		// The handle followed the pointer.
		const CPoint moved = display->handleCentre (test.band);
		EXPECT_NEAR (moved.x, centre.x + test.move.x / test.divisor, 1e-6);
		EXPECT_NEAR (moved.y, centre.y + test.move.y / test.divisor, 1e-6);
	}
}

TEST_F (ResponseDisplay, DragsStopAtTheParametersLimitsAndRangeZeroKeepsTheGain)
{
	// Handle 1 is dragged 2000 units up and to the left, far past the plot, and must stop at
	// frequency 0 and gain 1, the top.
	const CPoint from = handleInFrame (1);
	drag (from, from + CPoint (-2000., -2000.));
	EXPECT_EQ (value (ParamIds::frequency (1)), 0.0);
	EXPECT_EQ (value (ParamIds::gain (1)), 1.0);
	// Moving back moves the handle at once: the overshoot is not remembered.
	const CPoint corner = handleInFrame (1);
	drag (corner, corner + CPoint (30., 0.));
	EXPECT_GT (value (ParamIds::frequency (1)), 0.0);

	// With Range 0, a drag with a vertical part leaves the gain unchanged but still moves the
	// frequency.
	set (ParamIds::kRange, 0.0);
	const double gain = value (ParamIds::gain (2));
	const CPoint mf2 = handleInFrame (2);
	drag (mf2, mf2 + CPoint (20., -40.));
	EXPECT_EQ (value (ParamIds::gain (2)), gain);
	EXPECT_NE (value (ParamIds::frequency (2)), 0.5);
	// Called only for its bracketing expectations; the returned values are not needed here.
	bracketedEdits ();
}

TEST_F (ResponseDisplay, WheelDoubleClickAndModifierClicksAreSingleGestures)
{
	struct Case
	{
		const char* name;
		// Each gesture is a closure over the fixture, run after the call log is cleared.
		std::function<void ()> gesture;
		Vst::ParamID id;
		double expected;
	};
	// Cases run in order and build on each other: Q starts at 0.5, rises one wheel step, then
	// falls a tenth of a step with Shift, ending at 0.5 + 0.9·qStep; the Alt-click switches HF off
	// and the Ctrl-click back on.
	set (ParamIds::gain (1), 0.8);
	set (ParamIds::q (3), 0.5);
	// wheelStep gives the normalised change of one wheel notch for this Q parameter.
	const double qStep = wheelStep (*findParameter (ParamIds::q (3)));
	const Case cases[] = {
	    {"wheel up on MF3", [&] { frame ().onWheel (handleInFrame (3), 1.f, CButtonState ()); }, ParamIds::q (3),
	     0.5 + qStep},
	    {"wheel down with Shift", [&] { frame ().onWheel (handleInFrame (3), -1.f, CButtonState (kShift)); },
	     ParamIds::q (3), 0.5 + 0.9 * qStep},
	    {"double-click on MF1", [&] {
		     // A double-click arrives as a plain press and release followed by a press carrying
		     // kDoubleClick; that first press also opens a gesture on MF1's gain, which is why
		     // that parameter expects two beginEdits.
		     press (handleInFrame (1), kLButton);
		     release (handleInFrame (1), kLButton);
		     press (handleInFrame (1), kLButton | kDoubleClick);
		     release (handleInFrame (1), kLButton | kDoubleClick);
	     },
	     ParamIds::gain (1), 0.5},
	    {"Alt-click on HF", [&] { press (handleInFrame (5), kLButton | kAlt); release (handleInFrame (5), kLButton | kAlt); },
	     ParamIds::enabled (5), 0.0},
	    {"Ctrl-click on HF", [&] { press (handleInFrame (5), kLButton | kControl); release (handleInFrame (5), kLButton | kControl); },
	     ParamIds::enabled (5), 1.0},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE (test.name);
		handler.calls.clear ();
		test.gesture ();
		const auto last = bracketedEdits ();
		EXPECT_NEAR (value (test.id), test.expected, 1e-8);
		ASSERT_EQ (last.count (test.id), 1u);
		EXPECT_NEAR (last.at (test.id), test.expected, 1e-8);
		// A single gesture of its own, apart from the double-click's first press.
		EXPECT_EQ (beginsOf (test.id), 1 + (test.id == ParamIds::gain (1)));
	}

	// The shelves have no Q: the wheel passes on. A right click edits nothing (it opens a menu).
	handler.calls.clear ();
	// Band 0 is a shelf, so a wheel notch over its handle must send nothing to the host.
	frame ().onWheel (handleInFrame (0), 1.f, CButtonState ());
	press (handleInFrame (2), kRButton);
	release (handleInFrame (2), kRButton);
	EXPECT_TRUE (handler.calls.empty ());
	// parameterAt reports the parameter under a point through its out-argument; over a handle it
	// is that band's gain.
	Vst::ParamID under = 0;
	EXPECT_TRUE (display->parameterAt (display->handleCentre (2), under));
	EXPECT_EQ (under, ParamIds::gain (2));
	// SetUp spread bands 1 to 4 apart, so handle 4 is not covered by another handle.
	EXPECT_EQ (display->bandAt (display->handleCentre (4)), 4);
	// A point outside the display hits no band.
	EXPECT_EQ (display->bandAt (CPoint (-100., -100.)), KvResponseDisplay::kNoBand);
}

// A notch is one musical step wherever it turns Q: the handle moves it as far as the Q knob,
// a semitone's ratio (a tenth of it with Shift).
TEST_F (ResponseDisplay, AWheelNotchOnAHandleMovesQAsFarAsOnItsKnob)
{
	// The Q knob of MF3 is found in the editor by its control tag, which is the parameter ID.
	const Vst::ParamID id = ParamIds::q (3);
	auto* knob = findView<CKnob> (&frame (), [&] (CKnob& candidate) { return candidate.getTag () == static_cast<int32_t> (id); });
	ASSERT_NE (knob, nullptr);
	// Plain Q 2.0 is restored before each wheel notch, so both start alike: plain, 2·2^(1/12) ≈
	// 2.1189; with Shift, 2·2^(1/120) ≈ 2.0116.
	const double from = 2.0;
	const double semitone = std::pow (2.0, 1.0 / 12.0);
	for (const bool fine : {false, true})
	{
		SCOPED_TRACE (fine ? "with Shift" : "plain");
		const CButtonState buttons (fine ? kShift : 0);
		set (id, controller->plainParamToNormalized (id, from));
		// onWheel must report the event handled, both on the handle and on the knob.
		ASSERT_TRUE (frame ().onWheel (handleInFrame (3), 1.f, buttons));
		const double onHandle = controller->normalizedParamToPlain (id, value (id));
		set (id, controller->plainParamToNormalized (id, from));
		ASSERT_TRUE (frame ().onWheel (knob->getFrameRect ().getCenter (), 1.f, buttons));
		const double onKnob = controller->normalizedParamToPlain (id, value (id));
		EXPECT_NEAR (onHandle / from, std::pow (semitone, fine ? 0.1 : 1.0), 1e-4);
		// Handle and knob are compared in plain Q, converted back from normalised values.
		EXPECT_NEAR (onHandle, onKnob, 1e-4);
	}
}

//------------------------------------------------------------------------
// Listening to a band

/** The listen button of a band in the open editor, or null. */
KvListenButton* findListenButton (CView* view, int band)
{
	// A listen button of another band yields null at once; otherwise the first match in
	// depth-first order is returned.
	if (auto* button = dynamic_cast<KvListenButton*> (view))
		return button->getBand () == band ? button : nullptr;
	if (auto* container = dynamic_cast<CViewContainer*> (view))
		for (uint32_t i = 0; i < container->getNbViews (); ++i)
			if (KvListenButton* found = findListenButton (container->getView (i), band))
				return found;
	return nullptr;
}

TEST_F (ResponseDisplay, ListenGesturesHearTheBandWhileHeldAndMarkIt)
{
	// A real processor receives the controller's messages through a forwarding peer, so listening
	// has a connection; the next test runs without one.
	auto processor = owned (new PlugProcessor);
	processor->initialize (nullptr);
	auto toProcessor = owned (new kvtest::ForwardingPeer (*processor));
	controller->connect (toProcessor);
	KvListenButton* button = findListenButton (&frame (), 2);
	ASSERT_NE (button, nullptr);
	// The button's centre is translated from its own coordinates into frame coordinates for the
	// mouse calls.
	const CPoint buttonCentre = button->translateToFrame (button->getViewSize ().getCenter ());

	// The middle button drags MF2's handle as one gesture and hears the band while it is held;
	// the handle and MF2's button light meanwhile.
	const CPoint from = handleInFrame (2);
	const CPoint to (from.x + 40., from.y - 20.);
	// One middle-button press on a handle both starts a drag and starts listening to that band.
	press (from, kMButton);
	EXPECT_EQ (controller->getListenedBand (), 2);
	EXPECT_TRUE (button->isLit ());
	EXPECT_FALSE (findListenButton (&frame (), 3)->isLit ());
	moveTo (to, kMButton);
	EXPECT_EQ (controller->getListenedBand (), 2) << "sweeping keeps listening";
	release (to, kMButton);
	// Release ends listening and unlights the band's button.
	EXPECT_EQ (controller->getListenedBand (), kNoListenBand);
	EXPECT_FALSE (button->isLit ());
	// The middle-button drag's edits must still be properly bracketed.
	const auto last = bracketedEdits ();
	EXPECT_EQ (last.count (ParamIds::frequency (2)), 1u) << "the drag moved the band";

	// The column's button: pressed, the band is heard; released, the equaliser again.
	handler.calls.clear ();
	// The listen button acts only while held: press starts listening, release stops it.
	press (buttonCentre, kLButton);
	EXPECT_EQ (controller->getListenedBand (), 2);
	release (buttonCentre, kLButton);
	EXPECT_EQ (controller->getListenedBand (), kNoListenBand);
	EXPECT_TRUE (handler.calls.empty ()) << "listening edits no parameter";

	// A host without menus: the handle's own menu starts listening and stops it again.
	const auto chooseInHandleMenu = [&] (const std::string& title) {
		// Right-clicking the handle opens the editor's own menu; the lambda clicks the first
		// enabled entry with the given title and returns false if no menu opened or no entry
		// matched.
		press (handleInFrame (2), kRButton);
		release (handleInFrame (2), kRButton);
		const COptionMenu* menu = editor->getOwnMenu ().getMenu ();
		// The menu and its open state are checked on every pass, before an entry is read.
		for (int32_t i = 0; menu && menu->isPopupOpen () && i < menu->getNbEntries (); ++i)
			if (menu->getEntry (i).getTitle () == title && menu->getEntry (i).isEnabled ())
			{
				const CPoint entry = menu->getEntryRect (i).getCenter ();
				press (entry, kLButton);
				release (entry, kLButton);
				return true;
			}
		return false;
	};
	ASSERT_TRUE (chooseInHandleMenu ("Listen to MF2"));
	EXPECT_EQ (controller->getListenedBand (), 2);
	EXPECT_TRUE (button->isLit ());
	ASSERT_TRUE (chooseInHandleMenu ("Stop listening to MF2"));
	EXPECT_EQ (controller->getListenedBand (), kNoListenBand);
	EXPECT_TRUE (handler.calls.empty ()) << "listening edits no parameter";

	// Held while the editor closes: closing ends it.
	press (buttonCentre, kLButton);
	// Listening is started on the button and still held when the editor is removed.
	EXPECT_EQ (controller->getListenedBand (), 2);
	editor->removed ();
	// Clearing editor keeps TearDown from removing it a second time.
	editor = nullptr;
	EXPECT_EQ (controller->getListenedBand (), kNoListenBand);
	// The peer is disconnected before the processor it forwards to is terminated.
	controller->disconnect (toProcessor);
	processor->terminate ();
}

TEST_F (ResponseDisplay, WithoutAConnectionTheListenGesturesHearNothing)
{
	// No processor is connected in this test, so presses on MF4's button or handle must not start
	// listening.
	KvListenButton* button = findListenButton (&frame (), 4);
	ASSERT_NE (button, nullptr);
	const CPoint buttonCentre = button->translateToFrame (button->getViewSize ().getCenter ());
	press (buttonCentre, kLButton);
	EXPECT_EQ (controller->getListenedBand (), kNoListenBand);
	release (buttonCentre, kLButton);
	press (handleInFrame (4), kMButton);
	EXPECT_EQ (controller->getListenedBand (), kNoListenBand);
	release (handleInFrame (4), kMButton);

	// Over the greyed button the hint line says why; elsewhere it shows its hint again.
	const KvHintLine* hintLine = findView<KvHintLine> (&frame ());
	ASSERT_NE (hintLine, nullptr);
	// The hint shown before hovering is kept to compare once the pointer leaves the button.
	const std::string hint = hintLine->getText ();
	// moveTo with no buttons is a hover, not a drag.
	moveTo (buttonCentre, 0);
	EXPECT_EQ (std::string (hintLine->getText ()), KvListenButton::kUnavailableNote);
	moveTo (handleInFrame (4), 0);
	EXPECT_EQ (std::string (hintLine->getText ()), hint);
}

//------------------------------------------------------------------------
// Following the host

TEST_F (ResponseDisplay, HandleFollowsTheHostAndRedrawsOnlyTheDisplay)
{
	// The handle position is taken first and the frame rendered so the dirty rectangles start
	// empty.
	const CPoint before = display->handleCentre (2);
	frame ().render ();
	// MF2's frequency goes from the 0.4 set in SetUp to 0.8, so its handle must move right.
	set (ParamIds::frequency (2), 0.8);
	// The knob of the parameter and the display ask for redraws; the display's is its own area.
	bool displayDirty = false;
	// Other dirty rectangles, such as the knob's, are allowed; one must equal the display's frame
	// rectangle.
	for (const CRect& dirty : frame ().getDirtyRects ())
		displayDirty |= dirty == display->getFrameRect ();
	EXPECT_TRUE (displayDirty);
	const CPoint after = display->handleCentre (2);
	EXPECT_GT (after.x, before.x);
	EXPECT_NEAR (display->frequencyValueAt (2, after.x), 0.8, 1e-9);

	// The test expects gain 0.75 at Range 0.5 to show at 8 dB × 0.5 = 4 dB, so Range scales the
	// height shown.
	set (ParamIds::gain (2), 0.75);
	set (ParamIds::kRange, 0.5);
	EXPECT_NEAR (display->getAxes ().dbForY (display->handleCentre (2).y), 8.0 * 0.5, 1e-9);
}

TEST_F (ResponseDisplay, ComputesOnlyWhenSomethingChangedAndLeavesLevelOut)
{
	// The first read computes the curves, so refreshCurves then finds nothing to do.
	display->getShownCurve ();
	EXPECT_FALSE (display->refreshCurves ());
	frame ().render ();
	// The second render returns no drawn areas, because the first already drew everything and
	// nothing changed since.
	EXPECT_TRUE (frame ().render ().empty ()) << "a tick without change draws nothing";

	const std::vector<double> flat = display->getShownCurve ();
	// Level counts as a change for refreshCurves, yet the shown curve stays identical.
	set (ParamIds::kLevel, 0.2);
	EXPECT_TRUE (display->refreshCurves ());
	EXPECT_EQ (display->getShownCurve (), flat);

	set (ParamIds::gain (3), 0.9);
	const std::vector<double> boosted = display->getShownCurve ();
	EXPECT_GT (*std::max_element (boosted.begin (), boosted.end ()), 10.0);
	// Bypass flattens the shown curve while band 3's own curve keeps its boost above 10 dB.
	set (ParamIds::kBypass, 1.0);
	EXPECT_EQ (display->getShownCurve (), flat);
	EXPECT_GT (*std::max_element (display->getBandCurve (3).begin (), display->getBandCurve (3).end ()), 10.0);
	set (ParamIds::kBypass, 0.0);
	// A switched-off band likewise adds nothing to the shown curve.
	set (ParamIds::enabled (3), 0.0);
	EXPECT_EQ (display->getShownCurve (), flat);
}

TEST_F (ResponseDisplay, SwitchedOffBandsHaveHollowHandlesAndTheLayerBehindTheCurveIsDrawn)
{
	// The callback counts its calls and keeps the axes it was given, to check that it runs during
	// render with the display's axes.
	int layerCalls = 0;
	ResponseAxes layerAxes;
	display->setBehindCurveLayer ([&] (CDrawContext&, const ResponseAxes& axes) {
		++layerCalls;
		layerAxes = axes;
	});
	set (ParamIds::gain (2), 0.8);
	const CPoint centre = handleInFrame (2);
	// Pixels are read at integer frame coordinates from the headless frame's buffer and unpacked
	// into colours.
	auto pixelAt = [&] (const CPoint& point) {
		return PixelBuffer::unpack (frame ().getPixelBuffer ().getPixel (int (point.x), int (point.y)));
	};
	frame ().render ();
	EXPECT_GE (layerCalls, 1);
	EXPECT_EQ (layerAxes.left, display->getAxes ().left);
	// The centre pixel of MF2's handle is compared before and after switching the band off.
	const CColor filled = pixelAt (centre);
	set (ParamIds::enabled (2), 0.0);
	frame ().render ();
	const CColor hollow = pixelAt (centre);
	EXPECT_NE (filled, hollow);
	EXPECT_GT (int (filled.green), int (hollow.green) + 60) << "MF2's colour is mostly green";
}

TEST_F (ResponseDisplay, BandLabelsNeverPileUp)
{
	// The display must also be an analyzer display here, whose switch rectangle labels have to
	// avoid.
	auto* analyzer = dynamic_cast<KvAnalyzerDisplay*> (display);
	ASSERT_NE (analyzer, nullptr);
	const auto* panel = findView<KvMatchPanel> (&frame ());
	ASSERT_NE (panel, nullptr) << "the Match panel sits over the display";
	// The Match panel's whole view rectangle counts as the Match switch.
	const CRect matchSwitch = panel->getViewSize ();
	// A band's frequency at a distance in view units from MF1's handle.
	auto besideMf1 = [&] (int band, double dx) {
		// Turns a horizontal offset from MF1's handle into the normalised frequency that puts
		// another band there; bands 2 and 3 use it to land 3 and 20 units right of MF1.
		return display->frequencyValueAt (band, display->handleCentre (1).x + dx);
	};
	struct Case
	{
		const char* name;
		std::function<void ()> settings;
		std::vector<std::vector<int>> labels;  // the bands each label names, left to right
	};
	const Case cases[] = {
	    {"defaults", [] {}, {{0}, {1, 2, 3, 4}, {5}}},
	    {"MF2 a few units from MF1, MF3 a name's width away", [&] {
		     set (ParamIds::frequency (4), 0.8);
		     set (ParamIds::frequency (2), besideMf1 (2, 3.));
		     set (ParamIds::frequency (3), besideMf1 (3, 20.));
	     },
	     {{0}, {1, 2}, {3}, {4}, {5}}},
	    {"a band at each edge of the plot", [&] {
		     set (ParamIds::frequency (0), 0.0);
		     set (ParamIds::gain (0), 1.0);
		     set (ParamIds::frequency (1), 0.0);
		     set (ParamIds::gain (1), 0.0);
		     set (ParamIds::frequency (4), 1.0);
		     set (ParamIds::gain (4), 1.0);
		     set (ParamIds::frequency (5), 1.0);
		     set (ParamIds::gain (5), 0.0);
	     },
	     {{0}, {1}, {2, 3}, {4}, {5}}},
	    {"LF boosted at its lowest frequency, by the Match switch", [&] {
		     set (ParamIds::frequency (0), 0.0);
		     set (ParamIds::gain (0), 0.8);
	     },
	     {{0}, {1, 2, 3, 4}, {5}}},
	    {"all six on one spot", [&] {
		     for (int band = 0; band < kNumBands; ++band)
			     set (ParamIds::frequency (band), display->frequencyValueAt (band, display->getAxes ().xForHz (1000.)));
	     },
	     {{0, 1, 2, 3, 4, 5}}},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE (test.name);
		// Every case first resets each band's frequency and gain to its default, undoing SetUp's
		// spread and the previous case; at defaults bands 1 to 4 share one label.
		for (int band = 0; band < kNumBands; ++band)
			for (const Vst::ParamID id : {ParamIds::frequency (band), ParamIds::gain (band)})
				set (id, controller->getParameterObject (id)->getInfo ().defaultNormalizedValue);
		test.settings ();
		// Labels are laid out while drawing, so the frame is rendered before they are read.
		frame ().render ();
		std::vector<CPoint> centres;
		for (int band = 0; band < kNumBands; ++band)
			centres.push_back (display->handleCentre (band));
		const ResponseAxes& axes = display->getAxes ();
		const auto& labels = display->getHandleLabels ();
		// The shared check is given the plot's bounds and the handle radius.
		expectLabelsApartAndNear (labels, centres, CRect (axes.left, axes.top, axes.right, axes.bottom),
		                          KvResponseDisplay::kHandleRadius);
		std::vector<std::vector<int>> named;
		for (const HandleLabel& label : labels)
		{
			named.push_back (label.handles);
			EXPECT_FALSE (label.box.rectOverlap (analyzer->switchRect ())) << "a label over the analyzer's switch";
			EXPECT_FALSE (label.box.rectOverlap (matchSwitch)) << "a label over the Match switch";
		}
		// Labels are compared left to right, each as the list of bands it names.
		EXPECT_EQ (named, test.labels);
	}
	// After the last case all six handles sit at 1 kHz; a press there must reach the last band.
	EXPECT_EQ (display->bandAt (display->handleCentre (0)), kNumBands - 1) << "the topmost handle of a pile takes a press";
}

TEST_F (ResponseDisplay, HoveringAHandleShowsTheReadoutUntilThePointerLeaves)
{
	// Nothing is hovered yet, so there is no read-out box.
	set (ParamIds::gain (2), 0.4);
	frame ().render ();
	EXPECT_TRUE (display->getReadoutBox ().isEmpty ());
	const PixelBuffer& pixels = frame ().getPixelBuffer ();
	moveTo (handleInFrame (2), 0);
	frame ().render ();
	const CRect box = display->getReadoutBox ();
	ASSERT_FALSE (box.isEmpty ());
	// Beside its handle.
	const CPoint centre = display->handleCentre (2);
	// CRect(centre, CPoint()) is an empty rectangle at the centre; extended by the handle radius
	// on each side it is the handle's square, and the read-out must lie within the grab radius of
	// it.
	EXPECT_LE (gapBetween (box, CRect (centre, CPoint ()).extend (KvResponseDisplay::kHandleRadius, KvResponseDisplay::kHandleRadius)),
	           KvResponseDisplay::kGrabRadius);
	// The box is moved into frame coordinates so its pixels can be read.
	const CRect inFrame (display->translateToFrame (box.getTopLeft ()), box.getSize ());
	auto snapshot = [&] {
		std::vector<uint32_t> area;
		// The snapshot skips a one-pixel border around the box.
		for (int y = int (inFrame.top) + 1; y < int (inFrame.bottom) - 1; ++y)
			for (int x = int (inFrame.left) + 1; x < int (inFrame.right) - 1; ++x)
				area.push_back (pixels.getPixel (x, y));
		return area;
	};
	const auto shown = snapshot ();
	// A point 40 units below the display's bottom edge takes the pointer off the display.
	moveTo (CPoint (display->getFrameRect ().left + 100., display->getFrameRect ().bottom + 40.), 0);
	frame ().render ();
	EXPECT_TRUE (display->getReadoutBox ().isEmpty ());
	// The pixels inside the former box must change, so the read-out is erased and not only
	// reported empty.
	EXPECT_NE (snapshot (), shown);
	EXPECT_TRUE (handler.calls.empty ()) << "hovering edits nothing";
}

TEST_F (ResponseDisplay, ReadoutNamesLegendAndCurveStayClearOfEachOther)
{
	auto* analyzer = dynamic_cast<KvAnalyzerDisplay*> (display);
	ASSERT_NE (analyzer, nullptr);
	// The legend's area is taken as the analyzer's switch widened 230 units to the right.
	const CRect legend (analyzer->switchRect ().left, analyzer->switchRect ().top, analyzer->switchRect ().right + 230.,
	                    analyzer->switchRect ().bottom);
	struct Case
	{
		const char* name;
		std::function<void ()> settings;
	};
	const Case cases[] = {
	    {"defaults", [] {}},
	    {"MF3 and MF4 boosted close together, LF cut", [&] {
		     set (ParamIds::gain (3), 0.75);
		     set (ParamIds::gain (4), 0.7);
		     set (ParamIds::frequency (4), 0.55);
		     set (ParamIds::gain (0), 0.3);
	     }},
	    {"HF boosted at the top right", [&] {
		     set (ParamIds::gain (5), 1.0);
		     set (ParamIds::frequency (5), 1.0);
	     }},
	    {"LF up at the low end, under the legend", [&] {
		     set (ParamIds::gain (0), 0.95);
		     set (ParamIds::frequency (0), 0.1);
	     }},
	};
	// Every case is checked at zoom 1 and again at zoom 2.
	for (const double zoom : {1.0, 2.0})
	{
		editor->setZoomFactor (zoom);
		for (const Case& test : cases)
		{
			// Every parameter in the table, not only frequencies and gains, is reset to its
			// default before each case.
			for (const ParamSpec& entry : parameterTable ())
				set (entry.id, controller->getParameterObject (entry.id)->getInfo ().defaultNormalizedValue);
			test.settings ();
			frame ().render ();
			// Labels keep off the curve where a place near their handles allows, as every one
			// here does.
			const std::vector<CPoint> curve = display->curvePoints ();
			// curvePoints gives the drawn curve as points, against which each label box is tested.
			for (const HandleLabel& label : display->getHandleLabels ())
				EXPECT_FALSE (curveCrosses (label.box, curve)) << test.name << ", zoom " << zoom << ": the curve runs through "
				                                              << label.handles.front () << "'s label";
			for (int band = 0; band < kNumBands; ++band)
			{
				SCOPED_TRACE (std::string (test.name) + ", zoom " + std::to_string (zoom) + ", band " + std::to_string (band));
				// Hovering each handle in turn opens its read-out.
				moveTo (handleInFrame (band), 0);
				frame ().render ();
				const CRect readout = display->getReadoutBox ();
				ASSERT_FALSE (readout.isEmpty ());
				EXPECT_FALSE (readout.rectOverlap (legend)) << "the read-out covers the legend";
				for (const HandleLabel& label : display->getHandleLabels ())
					EXPECT_FALSE (readout.rectOverlap (label.box)) << "the read-out covers the label of " << label.handles.front ();
				// Other handles' squares are built as in the hover test, from the centre and the
				// handle radius.
				for (int other = 0; other < kNumBands; ++other)
				{
					const CPoint centre = display->handleCentre (other);
					if (other != band)
						EXPECT_FALSE (readout.rectOverlap (CRect (centre, CPoint ()).extend (KvResponseDisplay::kHandleRadius,
						                                                                         KvResponseDisplay::kHandleRadius)))
						    << "the read-out covers handle " << other;
				}
				// Moving to the frame's origin closes the read-out before the next band is
				// hovered.
				moveTo (CPoint (), 0);
			}
		}
	}
}

} // namespace
} // namespace kv
