// The plug-in's editor in real windows, through the window host: it shows the toolkit's pixels,
// turns mouse gestures into the same edits as the toolkit itself, closes and reopens without
// leaving anything behind, and follows a host's resize within its limits.
#include "editorwindowsession.h"
#include "gestures.h"
#include "hostsundertest.h"
#include "referenceeditor.h"

#include "editor/editorsettings.h"
#include "editor/zoomsettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {
namespace {

using namespace VSTGUI;

constexpr Steinberg::Vst::ParamID kGainMF2 = 11;
constexpr Steinberg::Vst::ParamID kFreqMF2 = 12;
constexpr Steinberg::Vst::ParamID kQMF2 = 13;
constexpr int kMF2 = 2;
constexpr int kReopenCycles = 5;
// Closing takes a few hundredths of a second on every host; a second is ample under load.
constexpr double kCloseDeadlineSeconds = 1.0;
// Anti-aliased edges may round one step differently when the window system copies pixels.
constexpr int kChannelTolerance = 2;

// Each gesture starts where the previous one left the knob, and a little to the side of the
// previous one's press, which would otherwise make a quick double-click of the two.
const Gesture kGestures[] = {
    {"drag up", -16, false, {{GestureStep::press, 0}, {GestureStep::moveTo, -25}, {GestureStep::moveTo, -50}, {GestureStep::release, -50}}},
    {"fine drag up with Shift", -8, true, {{GestureStep::press, 0}, {GestureStep::moveTo, -50}, {GestureStep::release, -50}}},
    {"drag down", 0, false, {{GestureStep::press, 0}, {GestureStep::moveTo, 40}, {GestureStep::release, 40}}},
    {"double-click resets", 8, false, {{GestureStep::doubleClick, 0}}},
    {"wheel up twice", 16, false, {{GestureStep::wheelUp, 0}, {GestureStep::wheelUp, 0}}},
};

std::string hostName (const testing::TestParamInfo<HostUnderTest>& info)
{
	return info.param.name;
}

} // namespace

// Failures name the host instead of dumping its bytes.
void PrintTo (const HostUnderTest& host, std::ostream* out)
{
	*out << host.name;
}

namespace {

class EditorWindowTest : public testing::TestWithParam<HostUnderTest>
{
protected:
	ReferenceEditor reference {resourceFolder ()};
};

TEST_P (EditorWindowTest, ShowsTheEditorsPixels)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	const PixelBuffer& expected = reference.render ();
	EXPECT_EQ (session.size.x, expected.getWidth ());
	EXPECT_EQ (session.size.y, expected.getHeight ());
	const PixelBuffer shown = session.screenshot ("open");
	ASSERT_EQ (shown.getWidth (), expected.getWidth ());
	ASSERT_EQ (shown.getHeight (), expected.getHeight ());
	EXPECT_EQ (countMismatches (shown, expected, kChannelTolerance), 0) << keepReference (expected, "open");
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

TEST_P (EditorWindowTest, GesturesEditTheParameterAsTheToolkitDoes)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	const CPoint knob = reference.knobCentre (kGainMF2);
	ASSERT_GE (knob.x, 0.);
	for (const Gesture& gesture : kGestures)
	{
		SCOPED_TRACE (gesture.name);
		const size_t firstLine = session.process ().lines ().size ();
		const double before = reference.param (kGainMF2);
		replay (gesture, knob, session.screen, reference.frame ());
		const double expected = reference.param (kGainMF2);
		ASSERT_NE (expected, before) << "the gesture must change the value to show anything";

		ASSERT_EQ (std::system (xdotoolCommand (gesture, knob, session.screen).c_str ()), 0);
		EXPECT_NEAR (session.awaitSettledEdit (kGainMF2, expected, firstLine), expected, 1e-9);
		int begins = 0;
		std::optional<double> lastValue;
		EXPECT_TRUE (editsAreBracketed (session.process ().lines (), firstLine, kGainMF2, begins, lastValue));
		ASSERT_TRUE (lastValue.has_value ());
		EXPECT_NEAR (*lastValue, expected, 1e-9);

		// Only the knob and its display changed: the window must have redrawn them.
		const PixelBuffer shown = session.screenshot ("gesture");
		ASSERT_EQ (shown.getWidth (), reference.render ().getWidth ());
		EXPECT_EQ (countMismatches (shown, reference.render (), kChannelTolerance), 0)
		    << keepReference (reference.render (), "gesture");
	}
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

TEST_P (EditorWindowTest, DraggingTheMF2HandleEditsFrequencyAndGainAsTheToolkitDoes)
{
	ASSERT_TRUE (reference.isOpen ());
	// The peaking bands start on one spot, where the topmost handle (MF4) is grabbed: MF2 is
	// left alone there, the others moved away.
	std::vector<std::string> options;
	for (const char* setting : {"Freq_MF1=100", "Freq_MF3=2500", "Freq_MF4=6000"})
	{
		ASSERT_TRUE (reference.set (setting)) << setting;
		options.insert (options.end (), {"--set", setting});
	}
	EditorWindowSession session (GetParam (), options);
	ASSERT_TRUE (session.awaitOpened ());
	const CPoint handle = reference.handleCentre (kMF2);
	ASSERT_GE (handle.x, 0.);
	const Gesture drag {"drag the MF2 handle right and up", 0, false,
	                    {{GestureStep::press, 0},
	                     {GestureStep::moveTo, -20, 30},
	                     {GestureStep::moveTo, -45, 70},
	                     {GestureStep::release, -45, 70}}};
	const size_t firstLine = session.process ().lines ().size ();
	const double frequencyBefore = reference.param (kFreqMF2);
	const double gainBefore = reference.param (kGainMF2);
	replay (drag, handle, session.screen, reference.frame ());
	const double frequency = reference.param (kFreqMF2);
	const double gain = reference.param (kGainMF2);
	ASSERT_GT (frequency, frequencyBefore);
	ASSERT_GT (gain, gainBefore);

	ASSERT_EQ (std::system (xdotoolCommand (drag, handle, session.screen).c_str ()), 0);
	EXPECT_NEAR (session.awaitSettledEdit (kFreqMF2, frequency, firstLine), frequency, 1e-9);
	EXPECT_NEAR (session.awaitSettledEdit (kGainMF2, gain, firstLine), gain, 1e-9);
	for (const auto id : {kFreqMF2, kGainMF2})
	{
		int begins = 0;
		std::optional<double> lastValue;
		EXPECT_TRUE (editsAreBracketed (session.process ().lines (), firstLine, id, begins, lastValue)) << id;
		EXPECT_EQ (begins, 1) << id;
	}
	// The curve, the handle, the knobs and the read-out: the window shows what the toolkit drew.
	const PixelBuffer shown = session.screenshot ("handle-drag");
	ASSERT_EQ (shown.getWidth (), reference.render ().getWidth ());
	EXPECT_EQ (countMismatches (shown, reference.render (), kChannelTolerance), 0)
	    << keepReference (reference.render (), "handle-drag");
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

/** Runs xdotool with the pointer on a frame point first. */
int xdotoolAt (const CPoint& at, const ScreenMapping& screen, const std::string& actions)
{
	int x = 0;
	int y = 0;
	screen.toScreen (at, x, y);
	return std::system (("xdotool mousemove " + std::to_string (x) + " " + std::to_string (y) + " " + actions).c_str ());
}

bool editsOf (const std::vector<std::string>& lines, size_t fromLine, Steinberg::Vst::ParamID id)
{
	const std::string number = " " + std::to_string (id);
	for (size_t i = fromLine; i < lines.size (); ++i)
		if (lines[i].rfind ("Edit" + number) != std::string::npos)
			return true;
	return false;
}

// The host's keys pass the editor while no field is open; a click on a value box opens its
// field, which takes the keyboard: Escape leaves the value, typed text and Enter set it.
TEST_P (EditorWindowTest, ValueBoxesTakeTypedValuesAndLeaveTheHostItsKeys)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	const CPoint box = reference.valueBoxCentre (kFreqMF2);
	ASSERT_GE (box.x, 0.);
	const double before = reference.param (kFreqMF2);

	ASSERT_EQ (xdotoolAt (box, session.screen, "sleep 0.3 key space"), 0);
	EXPECT_EQ (session.process ().waitFor ("hostKey"), "hostKey space");

	size_t firstLine = session.process ().lines ().size ();
	ASSERT_EQ (xdotoolAt (box, session.screen, "click 1 sleep 0.5 type 5"), 0);
	ASSERT_EQ (std::system ("xdotool sleep 0.3 key Escape sleep 0.3 key space"), 0);
	// Space reaches the host again only once the field has closed.
	EXPECT_EQ (session.process ().waitFor ("hostKey"), "hostKey space");
	EXPECT_FALSE (editsOf (session.process ().lines (), firstLine, kFreqMF2));

	firstLine = session.process ().lines ().size ();
	ASSERT_EQ (xdotoolAt (box, session.screen, "click 1 sleep 0.5 type 2.5k"), 0);
	ASSERT_EQ (std::system ("xdotool sleep 0.3 key Return"), 0);
	ASSERT_TRUE (reference.typeValue (kFreqMF2, "2.5k"));
	const double expected = reference.param (kFreqMF2);
	ASSERT_NE (expected, before);
	EXPECT_NEAR (session.awaitSettledEdit (kFreqMF2, expected, firstLine), expected, 1e-12);
	int begins = 0;
	std::optional<double> lastValue;
	EXPECT_TRUE (editsAreBracketed (session.process ().lines (), firstLine, kFreqMF2, begins, lastValue));
	EXPECT_EQ (begins, 1);
	// The value box shows the typed value, and the field has gone.
	const PixelBuffer shown = session.screenshot ("typed");
	ASSERT_EQ (shown.getWidth (), reference.render ().getWidth ());
	EXPECT_EQ (countMismatches (shown, reference.render (), kChannelTolerance), 0) << keepReference (reference.render (), "typed");
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

// In the window's own text field the caret keys edit where the caret stands, Tab applies the
// value and opens the next value box, Shift+Tab the one before.
TEST_P (EditorWindowTest, ValueBoxFieldsEditAtTheCaretAndTabMovesOn)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	const CPoint box = reference.valueBoxCentre (kFreqMF2);
	ASSERT_GE (box.x, 0.);

	// "2k", then ".5" typed between the 2 and the k; Tab moves on to MF2's Q.
	size_t firstLine = session.process ().lines ().size ();
	ASSERT_EQ (xdotoolAt (box, session.screen, "click 1 sleep 0.5 type 2k"), 0);
	ASSERT_EQ (std::system ("xdotool sleep 0.2 key Left sleep 0.2 type .5"), 0);
	ASSERT_EQ (std::system ("xdotool sleep 0.2 key Home sleep 0.2 key shift+End sleep 0.2 key Delete sleep 0.2 type 1.5k"), 0);
	ASSERT_EQ (std::system ("xdotool sleep 0.2 key Left sleep 0.2 key BackSpace sleep 0.2 type 2"), 0);
	// Separate xdotool runs for Tab and what follows: in one run the keys after the move to the
	// next field went astray.
	ASSERT_EQ (std::system ("sleep 0.3; xdotool key Tab; sleep 0.5; xdotool type 3; sleep 0.3; xdotool key Return"), 0);
	ASSERT_TRUE (reference.typeValue (kFreqMF2, "1.2k"));
	ASSERT_TRUE (reference.typeValue (kQMF2, "3"));
	const double frequency = reference.param (kFreqMF2);
	const double q = reference.param (kQMF2);
	EXPECT_NEAR (session.awaitSettledEdit (kFreqMF2, frequency, firstLine), frequency, 1e-12);
	EXPECT_NEAR (session.awaitSettledEdit (kQMF2, q, firstLine), q, 1e-12);

	// Shift+Tab from the frequency goes back to MF2's Gain.
	firstLine = session.process ().lines ().size ();
	ASSERT_EQ (xdotoolAt (box, session.screen, "click 1"), 0);
	ASSERT_EQ (std::system ("sleep 0.5; xdotool key shift+Tab; sleep 0.5; xdotool type 4; sleep 0.3; xdotool key Return"), 0);
	ASSERT_TRUE (reference.typeValue (kGainMF2, "4"));
	const double gain = reference.param (kGainMF2);
	EXPECT_NEAR (session.awaitSettledEdit (kGainMF2, gain, firstLine), gain, 1e-12);
	EXPECT_NEAR (session.awaitSettledEdit (kFreqMF2, frequency, firstLine), frequency, 1e-12);
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y reach the editor through the host as hosts pass them (the
// letter with the Ctrl modifier) and step the history; with nothing to undo the key stays the
// host's.
TEST_P (EditorWindowTest, CtrlZUndoesAndCtrlShiftZOrCtrlYRedoes)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	const CPoint box = reference.valueBoxCentre (kFreqMF2);
	ASSERT_GE (box.x, 0.);
	const double before = reference.param (kFreqMF2);

	// (Ctrl alone is a key of its own, which the host keeps as well.)
	ASSERT_EQ (xdotoolAt (box, session.screen, "sleep 0.3 key ctrl+z"), 0);
	EXPECT_EQ (session.process ().waitFor ("hostKey z"), "hostKey z");

	size_t firstLine = session.process ().lines ().size ();
	ASSERT_EQ (xdotoolAt (box, session.screen, "click 1 sleep 0.5 type 2.5k"), 0);
	ASSERT_EQ (std::system ("xdotool sleep 0.3 key Return"), 0);
	ASSERT_TRUE (reference.typeValue (kFreqMF2, "2.5k"));
	const double typed = reference.param (kFreqMF2);
	ASSERT_NE (typed, before);
	ASSERT_NEAR (session.awaitSettledEdit (kFreqMF2, typed, firstLine), typed, 1e-12);

	struct Step
	{
		const char* keys;
		double expected;
	};
	const Step steps[] = {{"ctrl+z", before}, {"ctrl+shift+z", typed}, {"ctrl+z", before}, {"ctrl+y", typed}};
	for (const Step& step : steps)
	{
		SCOPED_TRACE (step.keys);
		firstLine = session.process ().lines ().size ();
		ASSERT_EQ (std::system ((std::string ("xdotool sleep 0.3 key ") + step.keys).c_str ()), 0);
		EXPECT_NEAR (session.awaitSettledEdit (kFreqMF2, step.expected, firstLine), step.expected, 1e-12);
	}
	// The letters that stepped the history were the editor's: the host saw only the first Z.
	int hostLetters = 0;
	for (const std::string& line : session.process ().lines ())
		hostLetters += line == "hostKey z" || line == "hostKey Z" || line == "hostKey y";
	EXPECT_EQ (hostLetters, 1);
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

TEST_P (EditorWindowTest, ClosesAndReopensLeavingNothingBehind)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	for (int cycle = 0; cycle < kReopenCycles; ++cycle)
	{
		SCOPED_TRACE ("cycle " + std::to_string (cycle));
		const auto closing = std::chrono::steady_clock::now ();
		session.process ().send ("close");
		ASSERT_TRUE (session.process ().waitFor ("closed"));
		// A host's interface stands still while the editor closes: a wait on the way (a timer,
		// a thread, the window system) shows here, far beyond the hundredths it takes.
		const std::chrono::duration<double> closed = std::chrono::steady_clock::now () - closing;
		EXPECT_LT (closed.count (), kCloseDeadlineSeconds);
		if (GetParam ().reportsRunLoop)
		{
			const auto registrations = session.process ().waitFor ("run-loop ");
			ASSERT_TRUE (registrations);
			EXPECT_EQ (*registrations, "run-loop handlers 0 timers 0");
		}
		session.process ().send ("open");
		ASSERT_TRUE (session.awaitOpened ());
	}
	const PixelBuffer shown = session.screenshot ("reopened");
	ASSERT_EQ (shown.getWidth (), reference.render ().getWidth ());
	EXPECT_EQ (countMismatches (shown, reference.render (), kChannelTolerance), 0);
	// A sanitized host reports leaks and memory errors on its way out, and fails.
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
	EXPECT_EQ (session.process ().errorOutput ().find ("Sanitizer"), std::string::npos)
	    << session.process ().errorOutput ();
}

TEST_P (EditorWindowTest, AFixedSizeEditorRefusesAHostResize)
{
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	session.process ().send ("resize " + std::to_string (int (session.size.x) + 60) + " " +
	                         std::to_string (int (session.size.y) + 40));
	const auto answer = session.process ().waitFor ("error ");
	ASSERT_TRUE (answer);
	EXPECT_EQ (*answer, "error the view cannot take that size");
	const PixelBuffer shown = session.screenshot ("resize-refused");
	EXPECT_EQ (shown.getWidth (), session.size.x);
	EXPECT_EQ (shown.getHeight (), session.size.y);
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

// The zoom switch on every platform: the editor asks the host for the size and draws at that
// scale, and the mouse lands where it points. Linux saves the choice for the next editor.
TEST_P (EditorWindowTest, TheZoomSwitchResizesTheWindowAndDrawsAtThatScale)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	const CRect selector = reference.zoomSelectorArea ();
	ASSERT_FALSE (selector.isEmpty ());
	const double zoom = kv::kZoomFactors[1];
	CPoint segment (selector.left + selector.getWidth () * 1.5 / kv::kZoomFactors.size (), selector.getCenter ().y);
	ASSERT_EQ (xdotoolAt (segment, session.screen, "click 1"), 0);
	std::this_thread::sleep_for (std::chrono::milliseconds (500));
	const PixelBuffer shown = session.screenshot ("zoomed");
	if (GetParam ().reportsRunLoop)
	{
		// Saved by the host's editor, before the reference below saves the same.
		EXPECT_EQ (kv::readZoomSetting (kv::editorSettingsPath ()), zoom);
	}
	// The same click on the reference zooms it alike.
	reference.frame ().onMouseDown (segment, CButtonState (kLButton));
	reference.frame ().onMouseUp (segment, CButtonState (kLButton));
	ASSERT_EQ (reference.frame ().getScaleFactor (), zoom);
	// The reference (a Linux editor) saved its choice too: the tests that follow start at 100 %.
	EXPECT_TRUE (kv::writeZoomSetting (kv::editorSettingsPath (), 1.0));
	const PixelBuffer& expected = reference.render ();
	EXPECT_EQ (shown.getWidth (), expected.getWidth ());
	EXPECT_EQ (shown.getHeight (), expected.getHeight ());
	EXPECT_EQ (countMismatches (shown, expected, kChannelTolerance), 0) << keepReference (expected, "zoomed");

	ScreenMapping zoomed = session.screen;
	zoomed.scale = zoom;
	const Gesture& drag = kGestures[0];
	const CPoint knob = reference.knobCentre (kGainMF2);
	const size_t firstLine = session.process ().lines ().size ();
	replay (drag, knob, zoomed, reference.frame ());
	ASSERT_EQ (std::system (xdotoolCommand (drag, knob, zoomed).c_str ()), 0);
	const double expectedValue = reference.param (kGainMF2);
	EXPECT_NEAR (session.awaitSettledEdit (kGainMF2, expectedValue, firstLine), expectedValue, 1e-9);
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

/** The display's size as xdotool reports it; empty when it cannot tell. */
std::optional<std::pair<int, int>> screenSize ()
{
	FILE* pipe = popen ("xdotool getdisplaygeometry", "r");
	if (!pipe)
		return std::nullopt;
	int width = 0;
	int height = 0;
	const bool read = std::fscanf (pipe, "%d %d", &width, &height) == 2;
	if (pclose (pipe) != 0 || !read)
		return std::nullopt;
	return std::make_pair (width, height);
}

// Screens the window tests run on (scripts/window-tests.sh) and the zoom an editor that asks
// for 200 % opens at: 1280 rows and the host's title bar do not fit 1080.
struct ScreenCase
{
	int width;
	int height;
	double zoom;
};
constexpr ScreenCase kScreens[] = {{2560, 1600, 2.0}, {1920, 1080, 1.5}};

// An editor that wants 200 % (saved on Linux, the host's content scale on Windows) never opens
// larger than the screen: it takes the largest zoom that fits, and its switch says so.
TEST_P (EditorWindowTest, OpensAtTheLargestZoomThatFitsTheScreen)
{
	ASSERT_TRUE (reference.isOpen ());
	const auto screen = screenSize ();
	ASSERT_TRUE (screen);
	const ScreenCase* expected = nullptr;
	for (const ScreenCase& known : kScreens)
		if (known.width == screen->first && known.height == screen->second)
			expected = &known;
	if (!expected)
		GTEST_SKIP () << "no expectation for a screen of " << screen->first << " x " << screen->second;
	std::vector<std::string> options;
	if (GetParam ().reportsRunLoop)
		ASSERT_TRUE (kv::writeZoomSetting (kv::editorSettingsPath (), 2.0));
	else
		options = {"--scale", "2"};
	EditorWindowSession session (GetParam (), options);
	const bool opened = session.awaitOpened ();
	if (GetParam ().reportsRunLoop)
		EXPECT_TRUE (kv::writeZoomSetting (kv::editorSettingsPath (), 1.0));
	ASSERT_TRUE (opened);
	const CRect units = reference.frame ().getViewSize ();
	EXPECT_EQ (session.size.x, std::round (units.getWidth () * expected->zoom));
	EXPECT_EQ (session.size.y, std::round (units.getHeight () * expected->zoom));
	EXPECT_LE (session.screen.top + session.size.y, screen->second);

	reference.zoom (expected->zoom);
	const PixelBuffer& drawn = reference.render ();
	const PixelBuffer shown = session.screenshot ("fitted");
	ASSERT_EQ (shown.getWidth (), drawn.getWidth ());
	ASSERT_EQ (shown.getHeight (), drawn.getHeight ());
	EXPECT_EQ (countMismatches (shown, drawn, kChannelTolerance), 0) << keepReference (drawn, "fitted");
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

INSTANTIATE_TEST_SUITE_P (Hosts, EditorWindowTest, testing::ValuesIn (unscaledHosts ()), hostName);

class ScaledEditorWindowTest : public EditorWindowTest
{
};

TEST_P (ScaledEditorWindowTest, ShowsTheEditorAtTheHostsScaleAndMapsTheMouse)
{
	ASSERT_TRUE (reference.isOpen ());
	EditorWindowSession session (GetParam (), {"--scale", std::to_string (GetParam ().scale)});
	ASSERT_TRUE (session.awaitOpened ());
	const double scale = GetParam ().scale;
	const CRect units = reference.frame ().getViewSize ();
	EXPECT_EQ (session.size.x, std::round (units.getWidth () * scale));
	EXPECT_EQ (session.size.y, std::round (units.getHeight () * scale));
	// The window shows, pixel for pixel, what the toolkit renders at the same zoom.
	reference.zoom (scale);
	const PixelBuffer& expected = reference.render ();
	const PixelBuffer shown = session.screenshot ("scaled");
	ASSERT_EQ (shown.getWidth (), expected.getWidth ());
	ASSERT_EQ (shown.getHeight (), expected.getHeight ());
	EXPECT_EQ (countMismatches (shown, expected, kChannelTolerance), 0) << keepReference (expected, "scaled");

	const Gesture& drag = kGestures[0];
	const CPoint knob = reference.knobCentre (kGainMF2);
	const size_t firstLine = session.process ().lines ().size ();
	replay (drag, knob, session.screen, reference.frame ());
	ASSERT_EQ (std::system (xdotoolCommand (drag, knob, session.screen).c_str ()), 0);
	const double expectedValue = reference.param (kGainMF2);
	EXPECT_NEAR (session.awaitSettledEdit (kGainMF2, expectedValue, firstLine), expectedValue, 1e-9);
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

INSTANTIATE_TEST_SUITE_P (Hosts, ScaledEditorWindowTest, testing::ValuesIn (scaledHosts ()), hostName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (ScaledEditorWindowTest);

// Colours and places from fixtures/resizable.uidesc: a marker view on the root's background.
constexpr uint32_t kFixtureBackground = 0x204060;
constexpr uint32_t kFixtureMarker = 0xE0C040;
const CRect kFixtureMarkerArea (20, 30, 60, 80);

uint32_t colourAt (const PixelBuffer& pixels, int x, int y)
{
	return pixels.getPixel (x, y) & 0xFFFFFF;
}

struct ResizeCase
{
	int wantedWidth;
	int wantedHeight;
	int width;  // what the editor takes: within its minSize and maxSize
	int height;
};

class ResizableEditorWindowTest : public testing::TestWithParam<HostUnderTest>
{
};

TEST_P (ResizableEditorWindowTest, AHostResizeStaysWithinTheLimitsAndMovesNothing)
{
	const ResizeCase cases[] = {
	    {400, 300, 400, 300},  // inside the limits
	    {1000, 50, 600, 150},  // wider than maxSize, lower than minSize
	    {250, 380, 250, 380},  // smaller again
	};
	EditorWindowSession session (GetParam ());
	ASSERT_TRUE (session.awaitOpened ());
	for (const ResizeCase& resize : cases)
	{
		SCOPED_TRACE (std::to_string (resize.wantedWidth) + " x " + std::to_string (resize.wantedHeight));
		session.process ().send ("resize " + std::to_string (resize.wantedWidth) + " " +
		                         std::to_string (resize.wantedHeight));
		const auto answer = session.process ().waitFor ("resized ");
		ASSERT_TRUE (answer);
		EXPECT_EQ (*answer, "resized " + std::to_string (resize.width) + " " + std::to_string (resize.height));
		const PixelBuffer shown = session.screenshot ("resized");
		ASSERT_EQ (shown.getWidth (), resize.width);
		ASSERT_EQ (shown.getHeight (), resize.height);
		// The root grows and paints its new area; the view inside keeps its place.
		EXPECT_EQ (colourAt (shown, resize.width - 1, resize.height - 1), kFixtureBackground);
		EXPECT_EQ (colourAt (shown, int (kFixtureMarkerArea.left), int (kFixtureMarkerArea.top)), kFixtureMarker);
		EXPECT_EQ (colourAt (shown, int (kFixtureMarkerArea.right) - 1, int (kFixtureMarkerArea.bottom) - 1), kFixtureMarker);
		EXPECT_EQ (colourAt (shown, int (kFixtureMarkerArea.right), int (kFixtureMarkerArea.top)), kFixtureBackground);
	}
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

INSTANTIATE_TEST_SUITE_P (Hosts, ResizableEditorWindowTest, testing::ValuesIn (resizableHosts ()), hostName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (ResizableEditorWindowTest);

class RunLoopHostTest : public testing::TestWithParam<HostUnderTest>
{
};

TEST_P (RunLoopHostTest, AHostWithoutRunLoopGetsNoWindow)
{
	EditorWindowSession session (GetParam (), {"--no-run-loop"});
	const auto answer = session.process ().waitFor ("error ");
	ASSERT_TRUE (answer);
	EXPECT_EQ (*answer, "error the view refused to attach to the window");
	session.process ().send ("quit");
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
	for (const std::string& line : session.process ().lines ())
		EXPECT_NE (line.rfind ("opened", 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P (Hosts, RunLoopHostTest, testing::ValuesIn (linuxHosts ()), hostName);

} // namespace
} // namespace kvtest
