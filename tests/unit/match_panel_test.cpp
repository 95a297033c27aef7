// The Match panel headless: it learns a reference and a source from the analyzer's ring while the
// "host" plays, fits them on the controller's worker and applies exactly matchTone's record as
// one bracketed gesture; Clear forgets; a controller without a ring says why it cannot learn; and
// closing the editor or ending the controller while a fit runs leaves nothing behind (the
// AddressSanitizer run, and a worker never joined would end the program).
#include "analyzer/ringregistry.h"
#include "controller/plugcontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/kvmatchpanel.h"
#include "engine/eqengine.h"
#include "params/parameters.h"
#include "params/peermessages.h"

#include "editrecorder.h"
#include "fixtures/viewsearch.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"
#include "vstgui/uidescription/uidescription.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace kv {
namespace {

using namespace VSTGUI;
using Side = ToneMatchSession::Side;
using Part = KvMatchPanel::Part;

constexpr double kRate = 48000.0;
constexpr size_t kBlock = 512;

/** Pink-ish noise, the same on every run: white noise from a fixed generator through a
    three-pole -3 dB/octave filter. */
class PinkNoise
{
public:
	float next ()
	{
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		const double white = double (state >> 11) / double (1ull << 53) * 2.0 - 1.0;
		b0 = 0.99765 * b0 + white * 0.0990460;
		b1 = 0.96300 * b1 + white * 0.2965164;
		b2 = 0.57000 * b2 + white * 1.0526913;
		return static_cast<float> (0.1 * (b0 + b1 + b2 + white * 0.1848));
	}

private:
	uint64_t state = 12345;
	double b0 = 0.0, b1 = 0.0, b2 = 0.0;
};

/** A reference that is the source through known settings: MF2 up 6 dB at its default frequency. */
PlugParams knownSettings ()
{
	PlugParams settings;
	for (BandParams& band : settings.bands)
		band.enabled = false;
	settings.bands[2].enabled = true;
	settings.bands[2].gain = 0.5 + 6.0 / 32.0;
	return settings;
}

/** A controller that took the analyzer ring a processor in this process announced (the test
    plays the processor's part, writing the ring), with a recording host and an open editor. */
class MatchPanelTest : public ::testing::Test
{
protected:
	void SetUp () override
	{
		getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		ring->startRate (kRate);
		token = RingRegistry::publish (ring);
		equaliser.updateCoefficients (knownSettings (), kRate);
		startController ();
	}
	/** A new controller that takes the ring and reports to the recording host, with its editor. */
	void startController ()
	{
		controller = owned (new PlugController);
		controller->initialize (host.get ());
		auto message = owned (new Vst::HostMessage);
		message->setMessageID (kAnalyzerMessage);
		message->getAttributes ()->setInt (kAnalyzerTokenAttribute, static_cast<int64> (token));
		message->getAttributes ()->setInt (kAnalyzerProcessAttribute, static_cast<int64> (RingRegistry::processId ()));
		ASSERT_EQ (controller->notify (message), kResultOk);
		controller->setComponentHandler (&handler);
		openEditor ();
	}
	void TearDown () override
	{
		closeEditor ();
		if (controller)
		{
			controller->setComponentHandler (nullptr);
			controller->terminate ();
		}
		RingRegistry::withdraw (token);
	}

	void openEditor (PlugController* owner = nullptr)
	{
		view = owned ((owner ? owner : controller.get ())->createView ("editor"));
		editor = dynamic_cast<VST3Editor*> (view.get ());
		ASSERT_NE (editor, nullptr);
		ASSERT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultOk);
		panel = findView<KvMatchPanel> (editor->getFrame ());
		display = findView<KvAnalyzerDisplay> (editor->getFrame ());
		ASSERT_NE (panel, nullptr);
		ASSERT_NE (display, nullptr);
	}
	void closeEditor ()
	{
		if (editor)
			editor->removed ();
		editor = nullptr;
		panel = nullptr;
		display = nullptr;
		view = nullptr;
	}

	void click (const CRect& rect)
	{
		CPoint where = panel->translateToFrame (rect.getCenter ());
		editor->getFrame ()->onMouseDown (where, CButtonState (kLButton));
		editor->getFrame ()->onMouseUp (where, CButtonState (kLButton));
	}
	void press (Part part) { click (panel->partRect (part)); }

	/** Writes seconds of the noise into the ring as the processor's input (through the known
	    settings for the reference), running the frame's idle round as a window's timer does. */
	void play (Side side, double seconds)
	{
		std::vector<double> samples (kBlock);
		std::vector<float> input (kBlock);
		const auto blocks = static_cast<int> (seconds * kRate / double (kBlock));
		for (int block = 0; block < blocks; ++block)
		{
			for (double& sample : samples)
				sample = noise.next ();
			if (side == Side::reference)
				for (int slot = 0; slot < kNumBands; ++slot)
					if (equaliser.isSlotActive (slot))
						equaliser.runBandSlot (slot, static_cast<int32> (kBlock), samples.data ());
			std::copy (samples.begin (), samples.end (), input.begin ());
			if (ring->hasReader ())
				ring->write (input.data (), input.data (), kBlock);
			if (block % 4 == 3)
				editor->getFrame ()->onIdle ();
		}
		editor->getFrame ()->onIdle ();
	}

	void learnBoth (double seconds)
	{
		press (Part::learnReference);
		play (Side::reference, seconds);
		press (Part::learnSource);
		play (Side::source, seconds);
	}

	/** Runs the editor's timer until the fit has been collected (or a minute has passed). */
	void waitForFit ()
	{
		const auto end = std::chrono::steady_clock::now () + std::chrono::minutes (1);
		while (controller->getToneMatch ().isFitting () && std::chrono::steady_clock::now () < end)
		{
			editor->getFrame ()->onIdle ();
			std::this_thread::sleep_for (std::chrono::milliseconds (5));
		}
		editor->getFrame ()->onIdle ();
	}

	ToneMatchSession& session () { return controller->getToneMatch (); }

	std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication> ();
	IPtr<PlugController> controller;
	std::shared_ptr<AnalysisRing> ring = std::make_shared<AnalysisRing> ();
	uint64_t token = 0;
	kvtest::EditRecorder handler;
	IPtr<IPlugView> view;
	VST3Editor* editor = nullptr;
	KvMatchPanel* panel = nullptr;
	KvAnalyzerDisplay* display = nullptr;
	PinkNoise noise;
	EqEngine equaliser;
};

TEST_F (MatchPanelTest, LearnsBothSidesMatchesAndAppliesTheFitAsOneGesture)
{
	EXPECT_FALSE (panel->isOpen ()) << "closed by default";
	EXPECT_TRUE (panel->partRect (Part::learnReference).isEmpty ());
	press (Part::toggle);
	ASSERT_TRUE (panel->isOpen ());
	// Learning reads the ring on its own: the live spectrum may be hidden.
	CPoint analyzerSwitch = display->translateToFrame (display->switchRect ().getCenter ());
	editor->getFrame ()->onMouseDown (analyzerSwitch, CButtonState (kLButton));
	ASSERT_FALSE (display->isAnalyzerShown ());
	EXPECT_FALSE (panel->isEnabled (Part::match));

	press (Part::learnReference);
	EXPECT_EQ (session ().learningSide (), Side::reference);
	play (Side::reference, 2.0);
	EXPECT_NEAR (session ().learnedSeconds (Side::reference), 2.0, 0.2) << panel->timeText (Side::reference);
	EXPECT_GT (session ().inputLevelDb (), -40.0) << "the meter shows the input arriving";
	EXPECT_LT (session ().inputLevelDb (), 0.0);
	press (Part::learnSource);
	EXPECT_EQ (session ().learningSide (), Side::source) << "one side learns at a time";
	play (Side::source, 2.0);
	EXPECT_NEAR (session ().learnedSeconds (Side::source), 2.0, 0.2);
	EXPECT_NEAR (session ().learnedSeconds (Side::reference), 2.0, 0.2) << "the reference kept what it learned";
	editor->getFrame ()->render ();

	// What the fit must give: matchTone on the very spectra learned, from the present settings.
	MatchOptions options;
	options.current = controller->normalizedRecord ();
	const MatchResult expected =
	    matchTone (longTermSpectrum (session ().learned (Side::reference), SpectrumChannel::input),
	               longTermSpectrum (session ().learned (Side::source), SpectrumChannel::input), options);
	ASSERT_EQ (expected.error, "");
	std::vector<Vst::ParamID> changing;
	for (const ParamSpec& entry : parameterTable ())
		if (parameterValue (expected.params, entry.id) != controller->getParamNormalized (entry.id))
			changing.push_back (entry.id);
	ASSERT_FALSE (changing.empty ());

	ASSERT_TRUE (panel->isEnabled (Part::match));
	press (Part::match);
	EXPECT_EQ (session ().learningSide (), std::nullopt) << "Match ends learning";
	waitForFit ();
	ASSERT_FALSE (session ().isFitting ());

	// One bracket: every begin, then every perform, then every end, for exactly the parameters
	// the fit changes, with the fit's values.
	std::vector<std::string> bracket;
	std::vector<Vst::ParamValue> values;
	for (const char step : {'b', 'p', 'e'})
		for (const Vst::ParamID id : changing)
			bracket.push_back (step + std::to_string (id));
	for (const Vst::ParamID id : changing)
		values.push_back (parameterValue (expected.params, id));
	EXPECT_EQ (handler.calls, bracket);
	EXPECT_EQ (handler.performed, values);
	for (const ParamSpec& entry : parameterTable ())
		EXPECT_EQ (controller->getParamNormalized (entry.id), parameterValue (expected.params, entry.id)) << entry.id;

	// The shown fit is that very fit, and the right way round: the reference is the louder
	// around MF2's frequency.
	const MatchResult* fit = session ().lastFit ();
	ASSERT_NE (fit, nullptr);
	EXPECT_EQ (fit->fittedDb, expected.fittedDb);
	const double boostHz = equaliser.slotFrequency[2];
	for (size_t i = 0; i < fit->frequencies.size (); ++i)
		if (std::fabs (std::log2 (fit->frequencies[i] / boostHz)) < 0.1)
			EXPECT_GT (fit->fittedDb[i], 3.0) << fit->frequencies[i];
	char status[64];
	std::snprintf (status, sizeof (status), "Matched: %.1f dB RMS left", expected.residualDb);
	EXPECT_EQ (panel->statusText (), status);
	editor->getFrame ()->render ();

	// The fit is applied once: later rounds send nothing.
	handler.calls.clear ();
	editor->getFrame ()->onIdle ();
	EXPECT_TRUE (handler.calls.empty ());

	// The match is one entry of the user's history: one undo brings back what played before.
	ASSERT_EQ (controller->getHistory ().size (), 1u);
	ASSERT_TRUE (controller->undo ());
	for (const ParamSpec& entry : parameterTable ())
		EXPECT_EQ (controller->getParamNormalized (entry.id), parameterValue (options.current, entry.id)) << entry.id;
	EXPECT_FALSE (controller->canUndo ());
}

TEST_F (MatchPanelTest, ClearForgetsBothAndTheSessionOutlivesTheEditor)
{
	press (Part::toggle);
	learnBoth (0.5);
	ASSERT_TRUE (session ().hasLearned (Side::reference));
	ASSERT_TRUE (session ().hasLearned (Side::source));

	// A closed editor stops learning and keeps what was learned; the new one starts closed.
	closeEditor ();
	EXPECT_EQ (session ().learningSide (), std::nullopt);
	EXPECT_FALSE (ring->hasReader ()) << "nothing left reading for the closed editor";
	openEditor ();
	EXPECT_FALSE (panel->isOpen ());
	EXPECT_TRUE (session ().hasLearned (Side::reference));
	EXPECT_TRUE (session ().hasLearned (Side::source));

	press (Part::toggle);
	press (Part::clear);
	EXPECT_FALSE (session ().hasLearned (Side::reference));
	EXPECT_FALSE (session ().hasLearned (Side::source));
	EXPECT_EQ (panel->timeText (Side::reference), "0.0 s");
	EXPECT_EQ (panel->timeText (Side::source), "0.0 s");
	EXPECT_FALSE (panel->isEnabled (Part::match));
	EXPECT_EQ (panel->statusText (), "Learn a reference and a source first");
	EXPECT_EQ (session ().lastFit (), nullptr);
	EXPECT_TRUE (handler.calls.empty ());
}

TEST_F (MatchPanelTest, TheStatusNamesTheNextStepAndStaysTrue)
{
	press (Part::toggle);
	EXPECT_EQ (panel->statusText (), "Learn a reference and a source first");
	press (Part::learnReference);
	play (Side::reference, 0.5);
	press (Part::learnReference);
	EXPECT_EQ (panel->statusText (), "Learn a source next");
	press (Part::clear);
	press (Part::learnSource);
	play (Side::source, 0.5);
	press (Part::learnSource);
	EXPECT_EQ (panel->statusText (), "Learn a reference next");
	press (Part::learnReference);
	play (Side::reference, 0.5);
	press (Part::learnReference);
	EXPECT_EQ (panel->statusText (), "Ready: press Match");

	press (Part::match);
	waitForFit ();
	ASSERT_NE (panel->standingFit (), nullptr);
	const std::string matched = panel->statusText ();
	EXPECT_EQ (matched.rfind ("Matched: ", 0), 0u) << matched;
	// Bypass compares; it does not take the fit back.
	controller->setParamNormalized (ParamIds::kBypass, 1.0);
	EXPECT_EQ (panel->statusText (), matched);
	controller->setParamNormalized (ParamIds::kBypass, 0.0);

	// Undo takes the fit's settings back: the status and the drawn fit follow, redo restores both.
	ASSERT_TRUE (controller->undo ());
	EXPECT_EQ (panel->standingFit (), nullptr);
	EXPECT_EQ (panel->statusText (), "Ready: press Match");
	ASSERT_TRUE (controller->redo ());
	EXPECT_EQ (panel->statusText (), matched);

	// Learning a side again starts it over and forgets the fit made from the old one.
	const double sourceSeconds = session ().learnedSeconds (Side::source);
	press (Part::learnSource);
	EXPECT_EQ (session ().learnedSeconds (Side::source), 0.0);
	EXPECT_EQ (session ().lastFit (), nullptr);
	play (Side::source, 0.25);
	press (Part::learnSource);
	EXPECT_LT (session ().learnedSeconds (Side::source), sourceSeconds - 0.1) << "nothing added to the old average";
	EXPECT_EQ (panel->statusText (), "Ready: press Match");

	// A fit the closing editor dropped is said to be dropped, not shown as the last one.
	press (Part::match);
	waitForFit ();
	ASSERT_NE (session ().lastFit (), nullptr);
	press (Part::match);
	ASSERT_TRUE (session ().isFitting ());
	closeEditor ();
	openEditor ();
	waitForFit ();
	EXPECT_EQ (session ().lastFit (), nullptr);
	EXPECT_EQ (panel->statusText (), "Editor closed mid-match: press Match");
}

TEST_F (MatchPanelTest, EveryStatusTheDrawerShowsFitsItsWidth)
{
	std::set<std::string> shown;
	auto note = [&] { shown.insert (panel->statusText ()); };
	press (Part::toggle);
	note ();
	press (Part::learnReference);
	note ();
	play (Side::reference, 1.0);
	press (Part::learnReference);
	note ();
	press (Part::learnSource);
	note ();
	play (Side::source, 1.0);
	press (Part::learnSource);
	note ();
	press (Part::match);
	note ();
	waitForFit ();
	note ();
	press (Part::match);
	closeEditor ();
	openEditor ();
	waitForFit ();
	note ();
	if (!panel->isOpen ())
		press (Part::toggle);
	press (Part::clear);
	press (Part::learnSource);
	play (Side::source, 0.5);
	press (Part::learnSource);
	note ();
	closeEditor ();
	auto lone = owned (new PlugController);
	lone->initialize (nullptr);
	openEditor (lone.get ());
	note ();
	closeEditor ();
	lone->terminate ();
	openEditor ();
	EXPECT_GE (shown.size (), 9u) << "each state says its own";

	const CFontDesc* font = editor->getUIDescription ()->getFont ("small");
	ASSERT_NE (font, nullptr);
	PixelBuffer pixels (4, 4);
	CDrawContext measure (pixels);
	measure.setFont (*font);
	// The status line spans the drawer inside its padding of 8 on either side.
	for (const std::string& text : shown)
		EXPECT_LE (measure.getStringWidth (text), KvMatchPanel::kOpenWidth - 16.) << '"' << text << "\" is cut off: " << measure.getStringWidth (text);
}

TEST_F (MatchPanelTest, APressOnAHandleOverTheCornersButtonsDragsTheBandAndPressesNoButton)
{
	// The buttons lie in the plot's top left corner, where a low band's boosted handle is drawn
	// over them.
	struct Case
	{
		const char* button;
		int band;
		std::function<CRect ()> rect;
		/** Where the band is set (Hz, dB); without it, at the button's centre. */
		std::optional<std::pair<double, double>> setting;
	};
	const Case cases[] = {
		{"Analyzer", 0, [&] { return display->switchRect (); }, std::make_pair (25.0, 15.0)},
		{"the choices' menu", 1, [&] { return display->choicesButtonRect (); }, std::nullopt},
		{"Freeze", 1, [&] { return display->freezeRect (); }, std::make_pair (56.0, 16.0)},
		{"Match", 0, [&] { return panel->partRect (Part::toggle); }, std::nullopt},
	};
	auto place = [&] (int band, double hz, double db) {
		const ParamID frequency = ParamIds::frequency (band);
		const ParamID gain = ParamIds::gain (band);
		controller->setParamNormalized (frequency, controller->getParameterObject (frequency)->toNormalized (hz));
		controller->setParamNormalized (gain, controller->getParameterObject (gain)->toNormalized (db));
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.button);
		closeEditor ();
		for (int band = 0; band < kNumBands; ++band)
			place (band, 1000.0 * (band + 1), 0.0);
		openEditor ();
		editor->getFrame ()->render ();
		const CRect button = c.rect ();
		ASSERT_FALSE (button.isEmpty ());
		if (c.setting)
			place (c.band, c.setting->first, c.setting->second);
		else
		{
			controller->setParamNormalized (ParamIds::frequency (c.band), display->frequencyValueAt (c.band, button.getCenter ().x));
			controller->setParamNormalized (ParamIds::gain (c.band), display->gainValueAt (c.band, button.getCenter ().y));
		}
		editor->getFrame ()->render ();
		const CPoint centre = display->handleCentre (c.band);
		ASSERT_TRUE (button.pointInside (centre)) << "the handle lies on the button";
		ASSERT_EQ (display->bandAt (centre), c.band);

		const bool shown = display->isAnalyzerShown ();
		const bool frozen = display->isFrozen ();
		const double frequency = controller->getParamNormalized (ParamIds::frequency (c.band));
		handler.calls.clear ();
		CPoint from = display->translateToFrame (centre);
		CPoint to = from + CPoint (40., 0.);
		editor->getFrame ()->onMouseDown (from, CButtonState (kLButton));
		editor->getFrame ()->onMouseMoved (to, CButtonState (kLButton));
		editor->getFrame ()->onMouseUp (to, CButtonState (kLButton));
		EXPECT_GT (controller->getParamNormalized (ParamIds::frequency (c.band)), frequency) << "the drag moved the band";
		EXPECT_EQ (handler.calls.empty () ? std::string () : handler.calls.front (),
		           "b" + std::to_string (ParamIds::frequency (c.band)));
		EXPECT_EQ (display->isAnalyzerShown (), shown);
		EXPECT_EQ (display->isFrozen (), frozen);
		EXPECT_FALSE (panel->isOpen ());
		CFrame* frame = editor->getFrame ();
		for (uint32_t i = 0; i < frame->getNbViews (); ++i)
			if (auto* menu = dynamic_cast<COptionMenu*> (frame->getView (i)))
				EXPECT_FALSE (menu->isPopupOpen ()) << "a menu opened";
	}
}

TEST_F (MatchPanelTest, HandlesUnderTheDrawerStayInReachAndNamelessThere)
{
	press (Part::toggle);
	// MF1's handle in the drawer's empty lower right corner.
	const CRect drawer = panel->getViewSize ();
	const CPoint spot (drawer.right - 20., drawer.bottom - 12.);
	controller->setParamNormalized (ParamIds::frequency (1), display->frequencyValueAt (1, spot.x));
	controller->setParamNormalized (ParamIds::gain (1), display->gainValueAt (1, spot.y));
	editor->getFrame ()->render ();
	const CPoint centre = display->handleCentre (1);
	ASSERT_TRUE (drawer.pointInside (centre));
	for (const HandleLabel& label : display->getHandleLabels ())
		for (const int band : label.handles)
			EXPECT_NE (band, 1) << "a label stranded away from a handle in the drawer";

	// A drag on it moves the band, as on the open plot.
	const double frequency = controller->getParamNormalized (ParamIds::frequency (1));
	CPoint from = display->translateToFrame (centre);
	CPoint to = from + CPoint (-40., 0.);
	editor->getFrame ()->onMouseDown (from, CButtonState (kLButton));
	editor->getFrame ()->onMouseMoved (to, CButtonState (kLButton));
	editor->getFrame ()->onMouseUp (to, CButtonState (kLButton));
	EXPECT_LT (controller->getParamNormalized (ParamIds::frequency (1)), frequency);
	ASSERT_FALSE (handler.calls.empty ());
	EXPECT_EQ (handler.calls.front (), "b" + std::to_string (ParamIds::frequency (1)));
	EXPECT_EQ (session ().learningSide (), std::nullopt) << "the drag pressed no button under it";
	EXPECT_TRUE (panel->isOpen ());
}

TEST_F (MatchPanelTest, WithoutAnAnalyzerThePanelSaysWhyItCannotLearn)
{
	closeEditor ();
	auto lone = owned (new PlugController);
	lone->initialize (nullptr);
	openEditor (lone.get ());
	press (Part::toggle);
	ASSERT_TRUE (panel->isOpen ());
	EXPECT_EQ (panel->statusText (), lone->getToneMatch ().unavailableReason ());
	EXPECT_NE (panel->statusText ().find ("No analyzer"), std::string::npos);
	for (const Part part : {Part::learnReference, Part::learnSource, Part::match, Part::clear})
	{
		EXPECT_FALSE (panel->isEnabled (part));
		press (part);
	}
	EXPECT_EQ (lone->getToneMatch ().learningSide (), std::nullopt);
	editor->getFrame ()->onIdle ();
	editor->getFrame ()->render ();
	closeEditor ();
	lone->terminate ();
}

TEST_F (MatchPanelTest, EndingDuringAFitIsSafeAndAppliesNothing)
{
	// Each way of ending while the worker fits; the worker must be joined before the controller
	// goes, or the thread's destructor ends the program.
	const std::vector<std::function<void ()>> endings {
	    [this] {
		    closeEditor ();
		    controller->terminate ();
	    },
	    [this] {
		    // The controller lives on: a new editor must not apply the closed one's fit.
		    closeEditor ();
		    openEditor ();
		    waitForFit ();
		    EXPECT_EQ (session ().lastFit (), nullptr);
		    controller->terminate ();
	    },
	    [this] {
		    controller->terminate ();
		    editor->getFrame ()->onIdle ();
		    editor->getFrame ()->render ();
		    closeEditor ();
	    },
	};
	for (size_t ending = 0; ending < endings.size (); ++ending)
	{
		press (Part::toggle);
		learnBoth (0.5);
		press (Part::match);
		ASSERT_TRUE (session ().isFitting ()) << ending;
		endings[ending] ();
		EXPECT_FALSE (session ().isFitting ()) << ending;
		EXPECT_TRUE (handler.calls.empty ()) << "an abandoned fit changes nothing, " << ending;
		EXPECT_NE (session ().unavailableReason (), "") << "an ended controller learns nothing";
		EXPECT_FALSE (session ().startMatch (MatchOptions {})) << ending;
		startController ();
	}
}

} // namespace
} // namespace kv
