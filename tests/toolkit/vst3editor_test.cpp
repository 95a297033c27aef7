// The VST3 editor: size and resizing, parameter binding both ways, sub-controllers from the
// delegate, and failure to open without a usable description.
#include "toolkit_test_support.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/cparamdisplay.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "base/source/fstreamer.h"
#include "public.sdk/source/common/memorystream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using namespace Steinberg;
using testing::ElementsAre;

// The handler's log prints these numbers, so "begin 11" in an expected log is the start of a gain
// edit and "perform 26=1.0000" sets the bypass.
constexpr Vst::ParamID kGain = 11;
constexpr Vst::ParamID kFreq = 12;
constexpr Vst::ParamID kBypass = 26;
// The controller reports only this parameter as private, so a drag on its knob must change the
// value and leave the handler's log empty.
constexpr Vst::ParamID kPrivate = 40;
constexpr Vst::ParamID kMode = 30;

// Writes what the host hears as "begin 11", "perform 11=0.7500", "end 11".
class RecordingHandler : public FObject, public Vst::IComponentHandler
{
public:
	tresult PLUGIN_API beginEdit (Vst::ParamID id) override
	{
		log.push_back ("begin " + std::to_string (id));
		return kResultOk;
	}
	// Four decimals make the logged values easy to compare as text: a drag that reaches a
	// normalized 0.6 logs "perform 11=0.6000".
	tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
	{
		char text[64];
		std::snprintf (text, sizeof (text), "perform %u=%.4f", unsigned (id), value);
		log.push_back (text);
		return kResultOk;
	}
	tresult PLUGIN_API endEdit (Vst::ParamID id) override
	{
		log.push_back ("end " + std::to_string (id));
		return kResultOk;
	}
	// Accepted and not logged, so the log holds only the begin, perform and end calls of edit
	// gestures.
	tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

	// Tests clear it between gestures so that each expectation sees only its own edits.
	std::vector<std::string> log;

	// These macros supply the reference counting and let queryInterface hand out
	// IComponentHandler, so setComponentHandler can take this object as the host.
	OBJ_METHODS (RecordingHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Vst::IComponentHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

// A sub-controller that only records its own end.
struct PanelController : IController
{
	// Writes into the controller's log by reference, so the controller must outlive every panel;
	// the fixture keeps it until TearDown.
	explicit PanelController (std::vector<std::string>& log) : log (log) {}
	// The line the tests look for to see that the editor deleted the sub-controller it was handed.
	~PanelController () override { log.push_back ("panel deleted"); }
	void valueChanged (CControl*) override { log.push_back ("panel valueChanged"); }
	std::vector<std::string>& log;
};

// Serves as both the edit controller and the editor's delegate, so the editor's callbacks for
// sub-controllers, private parameters, opening and closing all land in one log, in the order they
// happen.
class TestController : public Vst::EditController, public VST3EditorDelegate
{
public:
	tresult PLUGIN_API initialize (FUnknown* context) override
	{
		// The base class runs first, and its result is returned only after the parameters are
		// added, so the parameters exist even when it fails.
		const tresult result = EditController::initialize (context);
		// A step count of 0 makes gain continuous. Its default of 0.5 is what both gain knobs show
		// on opening, and where a drag starts.
		parameters.addParameter (STR16 ("Gain_MF2"), STR16 ("dB"), 0, 0.5, Vst::ParameterInfo::kCanAutomate, kGain);
		parameters.addParameter (STR16 ("Freq_MF2"), STR16 ("Hz"), 0, 0.25, Vst::ParameterInfo::kCanAutomate, kFreq);
		// A step count of 1 gives two states, so a single click on its switch takes it from 0 to
		// 1.
		parameters.addParameter (STR16 ("Bypass"), nullptr, 1, 0., Vst::ParameterInfo::kIsBypass, kBypass);
		// No flags and a default of 0.1. A 20-pixel drag in linear mode adds 0.1, which leaves
		// 0.2.
		parameters.addParameter (STR16 ("Private"), nullptr, 0, 0.1, 0, kPrivate);
		parameters.addParameter (STR16 ("Mode"), nullptr, 2, 0., Vst::ParameterInfo::kCanAutomate, kMode);
		return result;
	}
	// The state is one double: the gain.
	tresult PLUGIN_API setComponentState (IBStream* state) override
	{
		// Little-endian, the same byte order the test uses when it writes the state, so the double
		// reads back unchanged.
		IBStreamer streamer (state, kLittleEndian);
		double gain = 0.;
		// A stream that is too short to hold a double fails here and leaves the gain untouched.
		if (!streamer.readDouble (gain))
			return kResultFalse;
		// This goes through the controller rather than the handler, so the editor's controls
		// follow the change while the host's log stays empty.
		return setParamNormalized (kGain, gain);
	}

	// Every name is logged, but a controller is made only for "AboutController"; any other name
	// gets null. The editor deletes the panel when it closes, after willClose.
	IController* createSubController (UTF8StringPtr name, const IUIDescription*, VST3Editor* editor) override
	{
		log.push_back (std::string ("createSubController ") + name);
		// Checks that the editor passes itself in.
		EXPECT_TRUE (editor);
		return std::string (name) == "AboutController" ? new PanelController (log) : nullptr;
	}
	bool isPrivateParameter (const Vst::ParamID id) override { return id == kPrivate; }
	void didOpen (VST3Editor*) override { log.push_back ("didOpen"); }
	void willClose (VST3Editor*) override { log.push_back ("willClose"); }

	std::vector<std::string> log;
};

class EditorTest : public testing::Test
{
protected:
	// The handler is set before any editor opens, so every edit reaches it. Linear mode makes a
	// vertical drag map pixels to value: 40 pixels give 0.2.
	void SetUp () override
	{
		controller->initialize (nullptr);
		controller->setComponentHandler (handler);
		controller->setKnobMode (Vst::kLinearMode);
	}
	// removed() is called only while a frame exists, because calling it on an editor that is not
	// attached returns kResultFalse. The editor holds a reference to the controller, so it is
	// released before the controller terminates.
	void TearDown () override
	{
		if (editor)
		{
			if (editor->getFrame ())
				editor->removed ();
			editor->release ();
		}
		controller->terminate ();
	}

	// The editor is stored before it attaches, so TearDown releases it even when attaching fails
	// and this returns null.
	VST3Editor* open (const char* templateName = "view", const char* file = "editor.uidesc")
	{
		editor = new VST3Editor (controller, templateName, file);
		if (editor->attached (nullptr, kPlatformTypeHeadless) != kResultOk)
			return nullptr;
		return editor;
	}
	template <typename T>
	T* viewAt (uint32_t index) const
	{
		// Takes a child of the template's root view by index and returns null if that child is not
		// a T.
		return dynamic_cast<T*> (dynamic_cast<CViewContainer*> (editor->getFrame ()->getView (0))->getView (index));
	}

	// Declared first, so it is built before the controller, handler and editor members and
	// destroyed after them.
	kvtest::FixtureResources resources;
	// owned() adopts the first reference, which is the count the reference-counting test starts
	// from.
	IPtr<TestController> controller = owned (new TestController);
	IPtr<RecordingHandler> handler = owned (new RecordingHandler);
	VST3Editor* editor {nullptr};
};

TEST_F (EditorTest, TakesItsSizeAndLimitsFromTheTemplate)
{
	ASSERT_TRUE (open ());
	ViewRect size;
	ASSERT_EQ (editor->getSize (&size), kResultTrue);
	EXPECT_EQ (size.getWidth (), 400);
	EXPECT_EQ (size.getHeight (), 200);
	EXPECT_EQ (editor->canResize (), kResultTrue);

	// The 1000 is cut to 800 and the 50 raised to 150; the test takes these to be the template's
	// maximum width and minimum height.
	ViewRect wanted (0, 0, 1000, 50);
	ASSERT_EQ (editor->checkSizeConstraint (&wanted), kResultTrue);
	EXPECT_EQ (wanted.getWidth (), 800);
	EXPECT_EQ (wanted.getHeight (), 150);

	ViewRect resized (0, 0, 500, 300);
	// A resize also resizes the frame's pixel buffer and the template's root view.
	ASSERT_EQ (editor->onSize (&resized), kResultTrue);
	EXPECT_EQ (editor->getFrame ()->getPixelBuffer ().getWidth (), 500);
	EXPECT_EQ (editor->getFrame ()->getView (0)->getViewSize (), CRect (0, 0, 500, 300));
	ViewRect tooSmall (0, 0, 10, 10);
	// The return value is not checked here; the width is clamped up to the template's minimum of
	// 300.
	editor->onSize (&tooSmall);
	EXPECT_EQ (editor->getFrame ()->getPixelBuffer ().getWidth (), 300);
	EXPECT_EQ (editor->onSize (nullptr), kInvalidArgument);
}

TEST_F (EditorTest, ATemplateWithoutLimitsCannotResize)
{
	// A template with no size limits keeps its own 200 by 100 whatever size is asked for.
	ASSERT_TRUE (open ("fixed"));
	EXPECT_EQ (editor->canResize (), kResultFalse);
	ViewRect wanted (0, 0, 900, 900);
	editor->checkSizeConstraint (&wanted);
	EXPECT_EQ (wanted.getWidth (), 200);
	EXPECT_EQ (wanted.getHeight (), 100);
}

TEST_F (EditorTest, ControlsStartWithTheParameterValues)
{
	// Set before opening, so this checks that the controls take their values when the editor
	// opens.
	controller->setParamNormalized (kFreq, 0.75);
	ASSERT_TRUE (open ());
	EXPECT_EQ (viewAt<CKnob> (0)->getValueNormalized (), 0.5f);
	EXPECT_EQ (viewAt<CKnob> (1)->getValueNormalized (), 0.5f);
	EXPECT_EQ (viewAt<CKnob> (3)->getValueNormalized (), 0.75f);
	ASSERT_TRUE (viewAt<CParamDisplay> (2));
	EXPECT_EQ (viewAt<CParamDisplay> (2)->getDisplayText (), "0.7500 Hz") << "the parameter's own text and units";
	// The sub-controller is asked for while the view is built, which is before didOpen.
	EXPECT_THAT (controller->log, ElementsAre ("createSubController AboutController", "didOpen"));
}

TEST_F (EditorTest, UserEditsReachTheHostAndTheParameter)
{
	ASSERT_TRUE (open ());
	CFrame& frame = *editor->getFrame ();
	// Linear mode: 40 pixels up on the first gain knob is a fifth of the range.
	kvtest::mouseDown (frame, {40, 40});
	// Each 20-pixel step adds 0.1, from 0.5 to 0.6 and then 0.7. Each move is one perform, and all
	// of them fall between a single begin and end.
	kvtest::mouseMove (frame, {40, 20});
	kvtest::mouseMove (frame, {40, 0});
	kvtest::mouseUp (frame, {40, 0});
	EXPECT_THAT (handler->log, ElementsAre ("begin 11", "perform 11=0.6000", "perform 11=0.7000", "end 11"));
	EXPECT_NEAR (controller->getParamNormalized (kGain), 0.7, 1e-6);
	EXPECT_NEAR (viewAt<CKnob> (1)->getValueNormalized (), 0.7, 1e-6) << "the other control of the parameter follows";

	handler->log.clear ();
	// A click on the bypass switch sends the whole begin, perform and end gesture within
	// mouseDown.
	kvtest::mouseDown (frame, {225, 15});
	EXPECT_THAT (handler->log, ElementsAre ("begin 26", "perform 26=1.0000", "end 26"));
	EXPECT_EQ (controller->getParamNormalized (kBypass), 1.);
}

TEST_F (EditorTest, DoubleClickResetIsOneEdit)
{
	ASSERT_TRUE (open ());
	// A double click writes this default as one complete gesture instead of a drag.
	viewAt<CKnob> (0)->setDefaultValue (0.25f);
	kvtest::mouseDown (*editor->getFrame (), {40, 40}, kLButton | kDoubleClick);
	EXPECT_THAT (handler->log, ElementsAre ("begin 11", "perform 11=0.2500", "end 11"));
}

TEST_F (EditorTest, HostWheelEventsEditTheControlUnderTheMouse)
{
	ASSERT_TRUE (open ());
	// A move with no button pressed only sets the point the host's wheel event acts on. One wheel
	// step is expected to take frequency from 0.25 to 0.35.
	kvtest::mouseMove (*editor->getFrame (), {180, 40}, 0);
	EXPECT_EQ (editor->onWheel (1.f), kResultTrue);
	EXPECT_THAT (handler->log, ElementsAre ("begin 12", "perform 12=0.3500", "end 12"));
}

TEST_F (EditorTest, TheHostFindsTheParameterUnderAPoint)
{
	ASSERT_TRUE (open ());
	// The finder interface is queried through the IPlugView face of the editor.
	IPtr<Vst::IParameterFinder> finder = FUnknownPtr<Vst::IParameterFinder> (static_cast<IPlugView*> (editor));
	ASSERT_TRUE (finder);
	Vst::ParamID id = 0;
	EXPECT_EQ (finder->findParameter (100, 30, id), kResultTrue);
	EXPECT_EQ (id, kGain);
	EXPECT_EQ (finder->findParameter (60, 90, id), kResultTrue);
	EXPECT_EQ (id, kFreq);
	EXPECT_EQ (finder->findParameter (390, 190, id), kResultFalse);
	EXPECT_EQ (finder->findParameter (225, 125, id), kResultFalse) << "the panel's switch is bound to nothing";
}

// Right-click on each kind of control opens the editor's menu (this host has none); "Enter
// value…" is offered only where a value box takes typed values, and opens that box.
TEST_F (EditorTest, EnterValueOpensTheValueBoxOrIsNotOffered)
{
	ASSERT_TRUE (open ("view", "menus.uidesc"));
	CFrame& frame = *editor->getFrame ();
	struct Case
	{
		const char* what;
		CPoint where;
		bool takesValue;
	};
	const Case cases[] = {
	    {"knob", {30, 30}, true},
	    {"value box", {50, 70}, true},
	    {"switch", {115, 20}, false},
	    {"segment", {200, 20}, false},
	};
	// The value box that the "Enter value…" entry is expected to start editing.
	auto* box = viewAt<CTextEdit> (1);
	ASSERT_NE (box, nullptr);
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.what);
		// A right-button press and release opens the menu that the editor keeps.
		kvtest::mouseDown (frame, c.where, kRButton);
		kvtest::mouseUp (frame, c.where, kRButton);
		COptionMenu* menu = editor->getOwnMenu ().getMenu ();
		ASSERT_TRUE (menu && menu->isPopupOpen ());
		std::vector<std::string> titles;
		for (int32_t i = 0; i < menu->getNbEntries (); ++i)
			titles.push_back (menu->getEntry (i).getTitle ());
		if (!c.takesValue)
		{
			EXPECT_THAT (titles, ElementsAre (kResetToDefaultTitle));
			// A click on an empty corner closes the menu without picking an entry.
			kvtest::mouseDown (frame, {390, 190});
			kvtest::mouseUp (frame, {390, 190});
			EXPECT_FALSE (menu->isPopupOpen ());
			continue;
		}
		ASSERT_THAT (titles, ElementsAre (kEnterValueTitle, kResetToDefaultTitle));
		const CPoint entry = menu->getEntryRect (0).getCenter ();
		kvtest::mouseDown (frame, entry);
		kvtest::mouseUp (frame, entry);
		EXPECT_TRUE (box->isEditing ());
		// Cancelling ends the edit without committing a value, so the next case starts with the
		// box idle and no edit is sent to the host.
		box->cancelTextEditing ();
	}
	EXPECT_TRUE (handler->log.empty ());
}

TEST_F (EditorTest, PrivateParametersChangeWithoutTellingTheHost)
{
	ASSERT_TRUE (open ());
	// A 20-pixel drag up on the private knob: 0.1 becomes 0.2.
	kvtest::mouseDown (*editor->getFrame (), {290, 40});
	kvtest::mouseMove (*editor->getFrame (), {290, 20});
	kvtest::mouseUp (*editor->getFrame (), {290, 20});
	EXPECT_TRUE (handler->log.empty ());
	EXPECT_NEAR (controller->getParamNormalized (kPrivate), 0.2, 1e-6);
}

TEST_F (EditorTest, HostChangesShowAtOnce)
{
	ASSERT_TRUE (open ());
	CFrame& frame = *editor->getFrame ();
	// Rendering first clears the dirty rects, so the check below sees only what the host's change
	// marked.
	frame.render ();
	controller->setParamNormalized (kFreq, 0.5);
	EXPECT_EQ (viewAt<CKnob> (3)->getValueNormalized (), 0.5f);
	EXPECT_EQ (viewAt<CParamDisplay> (2)->getDisplayText (), "0.5000 Hz");
	EXPECT_FALSE (frame.getDirtyRects ().empty ());

	MemoryStream state;
	IBStreamer writer (&state, kLittleEndian);
	writer.writeDouble (0.125);
	// Writing left the position at the end, so the stream is rewound before the controller reads
	// from it.
	state.seek (0, IBStream::kIBSeekSet, nullptr);
	ASSERT_EQ (controller->setComponentState (&state), kResultOk);
	EXPECT_EQ (viewAt<CKnob> (0)->getValueNormalized (), 0.125f);
	EXPECT_EQ (viewAt<CKnob> (1)->getValueNormalized (), 0.125f);
	EXPECT_TRUE (handler->log.empty ()) << "changes from outside are not edits";
}

TEST_F (EditorTest, TheSubControllerServesItsPartAndDiesWithTheEditor)
{
	ASSERT_TRUE (open ());
	// The panel served by the sub-controller.
	auto* panel = viewAt<CViewContainer> (6);
	ASSERT_TRUE (panel);
	EXPECT_TRUE (dynamic_cast<PanelController*> (panel->getController ()));
	kvtest::mouseDown (*editor->getFrame (), {225, 125});
	EXPECT_TRUE (handler->log.empty ()) << "controls of a sub-controller are not bound to parameters";
	EXPECT_EQ (editor->removed (), kResultOk);
	// The panel's switch has no control-tag, so it has no listener either.
	EXPECT_THAT (controller->log,
	             ElementsAre ("createSubController AboutController", "didOpen", "willClose", "panel deleted"));
	// After removed() the frame is gone, so TearDown skips removed() for this editor unless it
	// attaches again, as it does below.
	EXPECT_FALSE (editor->getFrame ());
	// Closed: parameter changes reach no control any more, and the editor can open again.
	controller->setParamNormalized (kGain, 0.9);
	EXPECT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultOk);
	EXPECT_NEAR (viewAt<CKnob> (0)->getValueNormalized (), 0.9, 1e-6);
}

TEST_F (EditorTest, TheKnobModeIsTheHostsAndCanChangeWhileOpen)
{
	ASSERT_TRUE (open ());
	EXPECT_EQ (editor->getKnobMode (), kLinearMode);
	// The editor and its frame both take the new mode while the editor is open.
	controller->setKnobMode (Vst::kRelativCircularMode);
	EXPECT_EQ (editor->getKnobMode (), kRelativCircularMode);
	EXPECT_EQ (editor->getFrame ()->getKnobMode (), kRelativCircularMode);
}

TEST_F (EditorTest, TheEditorHoldsTheControllerWhileItLives)
{
	const uint32 before = controller->getRefCount ();
	// Kept out of the fixture's editor member, so TearDown does not touch it after the release
	// below.
	auto* view = new VST3Editor (controller, "view", "editor.uidesc");
	EXPECT_EQ (controller->getRefCount (), before + 1);
	EXPECT_EQ (view->attached (nullptr, kPlatformTypeHeadless), kResultOk);
	// Released while still attached: the editor closes itself.
	view->release ();
	EXPECT_EQ (controller->getRefCount (), before);
	// No "willClose" appears between "didOpen" and "panel deleted".
	EXPECT_THAT (controller->log, ElementsAre ("createSubController AboutController", "didOpen", "panel deleted"));
}

TEST_F (EditorTest, OnlyKnownPlatformTypesAttach)
{
	// Stored in the fixture so that TearDown releases it.
	editor = new VST3Editor (controller, "view", "editor.uidesc");
	EXPECT_EQ (editor->isPlatformTypeSupported (kPlatformTypeHeadless), kResultTrue);
	EXPECT_EQ (editor->isPlatformTypeSupported (kPlatformTypeNSView), kResultFalse);
	EXPECT_EQ (editor->attached (nullptr, kPlatformTypeNSView), kResultFalse);
	// Removing an editor that never attached is refused.
	EXPECT_EQ (editor->removed (), kResultFalse);
	EXPECT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultOk);
	EXPECT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultFalse) << "already attached";
}

struct UnusableCase
{
	const char* name;
	const char* templateName;
	const char* file;
};

// Found by argument-dependent lookup, so each instantiated test is named by its case.
void PrintTo (const UnusableCase& c, std::ostream* os)
{
	*os << c.name;
}

class UnusableDescription : public EditorTest, public testing::WithParamInterface<UnusableCase>
{
};

TEST_P (UnusableDescription, AttachFailsAndTheControllerKeepsWorking)
{
	// The editor is stored in the fixture so that TearDown releases it. The frame stays null, so
	// TearDown skips removed().
	editor = new VST3Editor (controller, GetParam ().templateName, GetParam ().file);
	EXPECT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultFalse);
	EXPECT_FALSE (editor->getFrame ());
	EXPECT_EQ (editor->canResize (), kResultFalse);
	EXPECT_EQ (controller->setParamNormalized (kGain, 0.3), kResultOk);
	EXPECT_EQ (controller->getParamNormalized (kGain), 0.3);
	// A failed attach reaches no delegate callback, so no sub-controller is made and didOpen is
	// never called.
	EXPECT_TRUE (controller->log.empty ());
}

// "missing template" names a file that exists but has no template called "editor".
INSTANTIATE_TEST_SUITE_P (Files, UnusableDescription,
                          testing::Values (UnusableCase {"missing file", "view", "no-such-file.uidesc"},
                                           UnusableCase {"missing template", "editor", "editor.uidesc"},
                                           UnusableCase {"truncated file", "view", "truncated.uidesc"},
                                           UnusableCase {"no description", "view", "not_a_description.uidesc"},
                                           UnusableCase {"no file name", "view", nullptr}));

} // namespace
