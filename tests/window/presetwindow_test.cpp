// The editor's header in real windows: a preset chosen from the menu shows in the knobs and
// reaches the processor (through the host, while audio plays), and the Undo button brings the
// values before it back, on Linux and under Wine.
#include "editorwindowsession.h"
#include "hostsundertest.h"
#include "referenceeditor.h"

#include "fixtures/viewsearch.h"

#include "controller/plugcontroller.h"
#include "editor/edithistorycontroller.h"
#include "editor/kvpresetbar.h"
#include "params/parameters.h"
#include "params/statestream.h"
#include "presets/factorypresets.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextbutton.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace kvtest {
namespace {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

// The largest difference in one 8-bit colour channel that still counts as matching.
constexpr int kChannelTolerance = 2;
// Half the side of the square compared around a knob; with inclusive bounds that is 61 by 61
// pixels.
constexpr int kKnobRadius = 30;
// Matched against the menu's entry titles and against the factory presets' names.
const char* const kPreset = "Air";

/** Clicks a frame point in the window and in the reference editor alike. */
int clickBoth (const CPoint& at, const ScreenMapping& screen, ReferenceEditor& reference)
{
	int x = 0;
	int y = 0;
	// The session's mapping turns the frame point into root-window coordinates for xdotool.
	screen.toScreen (at, x, y);
	// The pauses let the pointer move register before the click and the window react after it; the
	// result is 0 only when the command succeeded.
	const int result = std::system (
	    ("xdotool mousemove " + std::to_string (x) + " " + std::to_string (y) + " sleep 0.3 click 1 sleep 0.5").c_str ());
	CPoint point = at;
	// The reference gets the same press and release directly, so both editors go through the same
	// gesture.
	reference.frame ().onMouseDown (point, CButtonState (kLButton));
	reference.frame ().onMouseUp (point, CButtonState (kLButton));
	return result;
}

/** The pixels of an area that differ from the reference's by more than the tolerance. */
int mismatchesIn (const PixelBuffer& shown, const PixelBuffer& expected, const CRect& area)
{
	int mismatches = 0;
	// Both edges are inclusive, so the right and bottom rows of the area are compared as well.
	for (int y = int (area.top); y <= int (area.bottom); ++y)
		for (int x = int (area.left); x <= int (area.right); ++x)
		{
			const uint32_t a = shown.getPixel (x, y);
			const uint32_t b = expected.getPixel (x, y);
			// Only the three low bytes are compared; with 0x00102030 against 0x00102034 the lowest
			// channel differs by 4, above the tolerance, so the pixel counts once and the
			// remaining channels are skipped.
			for (int shift = 0; shift < 24; shift += 8)
				if (std::abs (int ((a >> shift) & 255) - int ((b >> shift) & 255)) > kChannelTolerance)
				{
					++mismatches;
					break;
				}
		}
	return mismatches;
}

/** The pixels around a knob that differ from the reference's. */
int knobMismatches (const PixelBuffer& shown, const PixelBuffer& expected, const CPoint& centre)
{
	return mismatchesIn (shown, expected,
	                     CRect (centre.x - kKnobRadius, centre.y - kKnobRadius, centre.x + kKnobRadius, centre.y + kKnobRadius));
}

std::string stateHex (const kv::PlugParams& record)
{
	Steinberg::MemoryStream stream;
	kv::writePlugParams (&stream, record);
	// Each byte becomes two lowercase digits, high nibble first: 0xa7 gives "a7", the form the
	// host's "state" reply is compared in.
	static const char kDigits[] = "0123456789abcdef";
	std::string hex;
	for (Steinberg::TSize i = 0; i < stream.getSize (); ++i)
	{
		const auto byte = static_cast<unsigned char> (stream.getData ()[i]);
		hex += kDigits[byte >> 4];
		hex += kDigits[byte & 15];
	}
	return hex;
}

/** Asks the host for the processor's state until it is the expected one (or time is up). */
std::string awaitProcessorState (EditorWindowSession& session, const std::string& expected)
{
	std::string state;
	const auto giveUp = std::chrono::steady_clock::now () + std::chrono::seconds (20);
	// Each round asks again and waits up to waitFor's default minute for the reply; between rounds
	// it pauses 100 ms, for 20 seconds overall.
	while (state != expected && std::chrono::steady_clock::now () < giveUp)
	{
		session.process ().send ("state");
		const auto line = session.process ().waitFor ("state ");
		// No reply means the host ended or went silent; the last state seen, possibly empty, is
		// returned so the caller's comparison shows it.
		if (!line)
			break;
		state = line->substr (std::strlen ("state "));
		if (state != expected)
			std::this_thread::sleep_for (std::chrono::milliseconds (100));
	}
	return state;
}

kv::PlugParams factoryRecordOf (const std::string& name)
{
	// A separate controller computes the preset's record, so the reference editor's own controller
	// is left unchanged.
	Steinberg::IPtr<kv::PlugController> controller = Steinberg::owned (new kv::PlugController);
	controller->initialize (nullptr);
	kv::PlugParams record;
	// An unknown name leaves the default record; when names repeat, the last match wins.
	for (size_t i = 0; i < kv::factoryPresetCount (); ++i)
		if (name == kv::factoryPresets ()[i].name)
			record = controller->factoryRecord (kv::factoryPresets ()[i]);
	controller->terminate ();
	return record;
}

class PresetWindowTest : public testing::TestWithParam<HostUnderTest>
{
protected:
	// Built afresh for every test, so each test starts from a processor's default state.
	ReferenceEditor reference {resourceFolder ()};
};

TEST_P (PresetWindowTest, AMenuPresetShowsInTheKnobsReachesTheProcessorAndUndoes)
{
	ASSERT_TRUE (reference.isOpen ());
	auto* bar = findView<kv::KvPresetBar> (&reference.frame (), [] (kv::KvPresetBar&) { return true; });
	auto* undo = findView<CTextButton> (&reference.frame (), [] (CTextButton& b) { return b.getTag () == kv::HistoryTags::kUndo; });
	ASSERT_TRUE (bar && undo);
	// Audio plays, so that the host carries the editor's edits to the processor.
	EditorWindowSession session (GetParam (), {"--tone", "1000"});
	ASSERT_TRUE (session.awaitOpened ());
	// Waits for the processor to report the default state before anything is clicked.
	const std::string startState = awaitProcessorState (session, stateHex (kv::PlugParams ()));
	ASSERT_EQ (startState, stateHex (kv::PlugParams ()));

	ASSERT_EQ (clickBoth (bar->getMenu ()->getFrameRect ().getCenter (), session.screen, reference), 0);
	// Only the reference's popup can be checked here; the window's is assumed open from the same
	// click.
	ASSERT_TRUE (bar->getMenu ()->isPopupOpen ());
	CRect entry;
	// The entry's rectangle is taken from the reference menu and clicked in both; an empty
	// rectangle means no entry had that title.
	for (int32_t i = 0; i < bar->getMenu ()->getNbEntries (); ++i)
		if (bar->getMenu ()->getEntry (i).getTitle () == kPreset)
			entry = bar->getMenu ()->getEntryRect (i);
	ASSERT_FALSE (entry.isEmpty ());
	// The number of host lines before the preset is chosen, passed to awaitSettledEdit as where
	// its search starts.
	const size_t firstLine = session.process ().lines ().size ();
	ASSERT_EQ (clickBoth (entry.getCenter (), session.screen, reference), 0);

	// Band 5's gain and frequency, whose knobs the screenshots compare.
	const ParamID gainHF = kv::ParamIds::gain (5);
	const ParamID freqHF = kv::ParamIds::frequency (5);
	// Confirms that the reference editor loaded the preset, so its values can serve as the
	// window's expected ones.
	ASSERT_EQ (reference.param (gainHF), 0.625);
	EXPECT_NEAR (session.awaitSettledEdit (gainHF, reference.param (gainHF), firstLine), reference.param (gainHF), 1e-9);
	EXPECT_NEAR (session.awaitSettledEdit (freqHF, reference.param (freqHF), firstLine), reference.param (freqHF), 1e-9);
	// The processor must hold the preset's full record, not only the two parameters checked above.
	EXPECT_EQ (awaitProcessorState (session, stateHex (factoryRecordOf (kPreset))), stateHex (factoryRecordOf (kPreset)));
	{
		const PixelBuffer shown = session.screenshot ("preset-loaded");
		const PixelBuffer& expected = reference.render ();
		// Equal widths keep the two buffers' pixel coordinates aligned for the comparisons that
		// follow.
		ASSERT_EQ (shown.getWidth (), expected.getWidth ());
		EXPECT_EQ (knobMismatches (shown, expected, reference.knobCentre (gainHF)), 0) << keepReference (expected, "preset-loaded");
		EXPECT_EQ (knobMismatches (shown, expected, reference.knobCentre (freqHF)), 0) << keepReference (expected, "preset-loaded");
	}

	const size_t undoLine = session.process ().lines ().size ();
	// Undo is enabled only once the preset load has been recorded as an edit.
	ASSERT_TRUE (undo->getMouseEnabled ());
	ASSERT_EQ (clickBoth (undo->getFrameRect ().getCenter (), session.screen, reference), 0);
	// 0.5 is the default's normalized value for both parameters, the values before the preset.
	ASSERT_EQ (reference.param (gainHF), 0.5);
	EXPECT_NEAR (session.awaitSettledEdit (gainHF, 0.5, undoLine), 0.5, 1e-9);
	EXPECT_NEAR (session.awaitSettledEdit (freqHF, 0.5, undoLine), 0.5, 1e-9);
	EXPECT_EQ (awaitProcessorState (session, startState), startState);
	// The bar names what plays again: no preset, unmodified.
	EXPECT_EQ (bar->shownName (), "No preset");
	{
		const PixelBuffer shown = session.screenshot ("preset-undone");
		const PixelBuffer& expected = reference.render ();
		EXPECT_EQ (knobMismatches (shown, expected, reference.knobCentre (gainHF)), 0) << keepReference (expected, "preset-undone");
		// The menu's area is compared as well, because the bar's text changed back with the undo.
		EXPECT_EQ (mismatchesIn (shown, expected, bar->getMenu ()->getFrameRect ()), 0) << keepReference (expected, "preset-undone");
	}
	// finish closes the host's input and expects it to exit with 0; its standard error is printed
	// on failure.
	EXPECT_EQ (session.process ().finish (), 0) << session.process ().errorOutput ();
}

// Runs once per host at scale 1, each test named after its host, such as "linux" or "windows".
INSTANTIATE_TEST_SUITE_P (Hosts, PresetWindowTest, testing::ValuesIn (unscaledHosts ()),
                          [] (const testing::TestParamInfo<HostUnderTest>& info) { return info.param.name; });

} // namespace

} // namespace kvtest
