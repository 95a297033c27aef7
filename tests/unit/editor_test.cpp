// The controller's editor hooks and the about panel, with the shipped description file.
#include "controller/plugcontroller.h"
#include "editor/kvbandshade.h"
#include "editor/kvhintline.h"
#include "editor/kvlistenbutton.h"
#include "editor/plugaboutcontroller.h"
#include "params/parameters.h"
#include "fixtures/viewsearch.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/csegmentbutton.h"
#include "vstgui/lib/controls/ctextbutton.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"
#include "vstgui/uidescription/uiattributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

namespace {

using namespace Steinberg;
using namespace VSTGUI;

// Views carry a reference count of their own: the last forget destroys them.
struct ForgetView
{
	// Serves as the deleter of ViewPtr. When the pointer is reset or leaves scope, it drops the
	// test's reference instead of deleting the view, so a view that something else still holds
	// stays alive until that holder lets go too.
	void operator() (CView* view) const { view->forget (); }
};
template <typename View>
using ViewPtr = std::unique_ptr<View, ForgetView>;

template <typename View, typename... Args>
ViewPtr<View> makeView (Args&&... args)
{
	// The new view starts with the one reference that the ViewPtr then owns, so the test never
	// calls forget itself.
	return ViewPtr<View> (new View (std::forward<Args> (args)...));
}

#if defined(_WIN32)
// The about label must equal this string exactly: the project version, the plug-in format and the
// platform. A change to the panel's wording must be made here as well.
const std::string kAboutText = KV_PROJECT_VERSION ", VST3 x86_64-win";
#else
const std::string kAboutText = KV_PROJECT_VERSION ", VST3 x86_64-linux";
#endif

// Each test gets a new controller initialised without a host context. The resource path is set
// first, so an editor opened later can find its description file.
class Editor : public testing::Test
{
protected:
	void SetUp () override
	{
		VSTGUI::getPlatformFactory ().setResourceBasePath (KV_RESOURCE_DIR);
		controller = owned (new kv::PlugController);
		controller->initialize (nullptr);
	}

	/** Opens an editor headless; the view keeps the host's reference. */
	IPtr<IPlugView> openEditor ()
	{
		// These are EXPECTs, not ASSERTs, because gtest's fatal assertions work only in functions
		// returning void. When creation fails, a null view comes back and the caller's next use of
		// it fails the test.
		auto view = owned (controller->createView ("editor"));
		EXPECT_TRUE (view);
		if (view)
			EXPECT_EQ (view->attached (nullptr, kPlatformTypeHeadless), kResultOk);
		return view;
	}

	// Walks the tree depth first and visits each container before its children, so every view
	// under the frame, the frame included, is seen once.
	static void forEachView (CView* view, const std::function<void (CView*)>& visit)
	{
		visit (view);
		if (auto* container = dynamic_cast<CViewContainer*> (view))
			for (uint32_t i = 0; i < container->getNbViews (); ++i)
				forEachView (container->getView (i), visit);
	}

	IPtr<kv::PlugController> controller;
	// Empty attributes passed to verifyView. The about controller reads nothing from them, as
	// these tests show.
	UIAttributes noAttributes;
};

TEST_F (Editor, OnlyTheEditorViewNameCreatesAViewAndSetsLinearKnobs)
{
	// Circular mode is set first so the test can see the editor change it. The two refused calls
	// below leave it as it is.
	controller->setKnobMode (Vst::kCircularMode);
	// The name is matched with its case: "Editor" gives no view, and neither does a null name.
	EXPECT_EQ (controller->createView ("Editor"), nullptr);
	EXPECT_EQ (controller->createView (nullptr), nullptr);
	EXPECT_EQ (Vst::EditController::getHostKnobMode (), Vst::kCircularMode);
	auto view = openEditor ();
	// Opening the real editor is what switches the host's knob mode to linear.
	EXPECT_EQ (Vst::EditController::getHostKnobMode (), Vst::kLinearMode);
	view->removed ();
}

TEST_F (Editor, OnlyTheAboutControllerNameCreatesASubController)
{
	// The lower-case name is refused (the tests below use "AboutController"), and nothing is added
	// to the about list.
	EXPECT_EQ (controller->createSubController ("aboutcontroller", nullptr, nullptr), nullptr);
	EXPECT_EQ (controller->createSubController (nullptr, nullptr, nullptr), nullptr);
	EXPECT_TRUE (controller->getAboutControllers ().empty ());
}

TEST_F (Editor, AboutLabelFollowsTheSwitch)
{
	// No editor holds this sub-controller, so the test owns it and deletes it at the end.
	auto* about = controller->createSubController ("AboutController", nullptr, nullptr);
	ASSERT_NE (about, nullptr);
	auto label = makeView<CTextLabel> (CRect (0, 0, 100, 20), "placeholder");
	auto aboutSwitch = makeView<COnOffButton> (CRect (0, 0, 20, 20));
	// Verifying the label clears its placeholder at once. Verifying a switch that is off leaves
	// the label empty.
	about->verifyView (label.get (), noAttributes, nullptr);
	EXPECT_EQ (label->getText (), "");
	about->verifyView (aboutSwitch.get (), noAttributes, nullptr);
	EXPECT_EQ (label->getText (), "");

	// setValue alone tells no one. valueChanged passes the change to the control's listeners, and
	// that is how the about controller hears the switch.
	aboutSwitch->setValue (1.f);
	aboutSwitch->valueChanged ();
	EXPECT_EQ (label->getText (), kAboutText);
	aboutSwitch->setValue (0.f);
	aboutSwitch->valueChanged ();
	EXPECT_EQ (label->getText (), "");
	delete about;
}

TEST_F (Editor, SwitchThatIsOnAtVerificationFillsTheLabelAtOnce)
{
	auto* about = controller->createSubController ("AboutController", nullptr, nullptr);
	auto label = makeView<CTextLabel> (CRect (0, 0, 100, 20));
	auto aboutSwitch = makeView<COnOffButton> (CRect (0, 0, 20, 20));
	// The switch is already on when it is verified, so verifyView fills the label by itself, with
	// no valueChanged call.
	aboutSwitch->setValue (1.f);
	about->verifyView (label.get (), noAttributes, nullptr);
	about->verifyView (aboutSwitch.get (), noAttributes, nullptr);
	EXPECT_EQ (label->getText (), kAboutText);
	delete about;
}

TEST_F (Editor, OnlyTheLastVerifiedLabelIsWrittenAndAnEarlierOneOutlivesTheController)
{
	auto* about = controller->createSubController ("AboutController", nullptr, nullptr);
	auto first = makeView<CTextLabel> (CRect (0, 0, 100, 20));
	auto second = makeView<CTextLabel> (CRect (0, 0, 100, 20));
	auto aboutSwitch = makeView<COnOffButton> (CRect (0, 0, 20, 20));
	// Two labels are verified in turn, and only the later one is written. The earlier one keeps
	// the empty text it got when it was verified.
	about->verifyView (first.get (), noAttributes, nullptr);
	about->verifyView (second.get (), noAttributes, nullptr);
	about->verifyView (aboutSwitch.get (), noAttributes, nullptr);
	aboutSwitch->setValue (1.f);
	aboutSwitch->valueChanged ();
	EXPECT_EQ (first->getText (), "");
	EXPECT_EQ (second->getText (), kAboutText);
	delete about;
	// The labels and the switch are destroyed after their controller, as the editor does it;
	// none may call back into it (AddressSanitizer watches this in the sanitizer build).
	first = nullptr;
	second = nullptr;
	// The switch is toggled after its controller has been deleted and both labels have been
	// released. Any call reaching the deleted controller would show under the sanitizer build.
	aboutSwitch->setValue (0.f);
	aboutSwitch->valueChanged ();
}

TEST_F (Editor, AboutControllersLiveInTheListWhileTheirEditorIsOpen)
{
	auto firstView = openEditor ();
	auto secondView = openEditor ();
	// This is a reference to the controller's own list, so the size checks after each removed call
	// see it change.
	auto& list = controller->getAboutControllers ();
	ASSERT_EQ (list.size (), 2u);
	auto* firstAbout = list[0];
	auto* firstEditor = dynamic_cast<VST3Editor*> (firstView.get ());
	bool found = false;
	forEachView (firstEditor->getFrame (), [&] (CView* view) {
		// While its switch is off, the about label is the one that shows empty text inside a
		// parent. The !found test keeps only the first such label.
		if (auto* label = dynamic_cast<CTextLabel*> (view); label && view->getParentView () &&
		                                                   label->getText () == "" && !found)
			found = true;
	});
	EXPECT_TRUE (found);
	firstView->removed ();
	// Closing the first editor takes only its own about controller out of the list. The one left
	// belongs to the second editor.
	ASSERT_EQ (list.size (), 1u);
	EXPECT_NE (list[0], firstAbout);
	secondView->removed ();
	EXPECT_TRUE (list.empty ());
}

TEST_F (Editor, TheAboutPanelWorksInTheOpenEditor)
{
	auto view = openEditor ();
	auto* editor = dynamic_cast<VST3Editor*> (view.get ());
	ASSERT_NE (editor, nullptr);
	CTextLabel* aboutLabel = nullptr;
	COnOffButton* aboutSwitch = nullptr;
	forEachView (editor->getFrame (), [&] (CView* v) {
		auto* control = dynamic_cast<CControl*> (v);
		// The about switch and label are the controls bound to no parameter, which means a
		// negative tag. Each pointer keeps the last match of its type.
		if (!control || control->getTag () >= 0)
			return;
		if (auto* label = dynamic_cast<CTextLabel*> (v); label && label->getText ().empty ())
			aboutLabel = label;
		if (auto* button = dynamic_cast<COnOffButton*> (v))
			aboutSwitch = button;
	});
	ASSERT_TRUE (aboutLabel && aboutSwitch);
	auto* hint = findView<kv::KvHintLine> (editor->getFrame ());
	ASSERT_NE (hint, nullptr);
	const UTF8String hintText = hint->getText ();
	ASSERT_FALSE (hintText.empty ());
	// Clicks go to the frame at the switch's centre, so the frame's own hit testing decides which
	// view gets them, as it would for a user.
	CPoint where = aboutSwitch->getFrameRect ().getCenter ();
	CButtonState left (kLButton);
	auto click = [&] {
		editor->getFrame ()->onMouseDown (where, left);
		editor->getFrame ()->onMouseUp (where, left);
	};
	click ();
	EXPECT_EQ (aboutLabel->getText (), kAboutText);
	// The about text shares the hint's row: the hint makes way, and comes back after.
	EXPECT_TRUE (aboutLabel->getFrameRect ().rectOverlap (hint->getFrameRect ()));
	EXPECT_TRUE (hint->getText ().empty ()) << "the version text is printed over the hint";
	click ();
	EXPECT_TRUE (aboutLabel->getText ().empty ());
	// The second click turns the panel off, and the hint gets back exactly the text it had before.
	EXPECT_EQ (hint->getText (), hintText);
	view->removed ();
}

TEST_F (Editor, SwitchesSayWhatTheyAreAndEveryButtonsTextHasRoomInside)
{
	auto view = openEditor ();
	auto* editor = dynamic_cast<VST3Editor*> (view.get ());
	ASSERT_NE (editor, nullptr);
	// Room between a text and its box's edge on either side, in view units: at every zoom the
	// glyphs then stay off the frame.
	constexpr CCoord kPadding = 2.5;
	// A small buffer serves only to give a draw context whose font measures string widths.
	PixelBuffer pixels (4, 4);
	CDrawContext measure (pixels);
	// The text plus the padding on both sides must fit the box. A box 40 wide holds text up to 35
	// wide.
	auto expectRoom = [&] (const std::string& text, const CFontDesc& font, CCoord width) {
		measure.setFont (font);
		EXPECT_LE (measure.getStringWidth (text) + 2. * kPadding, width) << '"' << text << "\" touches its box";
	};
	std::set<std::string> switchTitles;
	int buttons = 0;
	forEachView (editor->getFrame (), [&] (CView* v) {
		const CCoord width = v->getViewSize ().getWidth ();
		if (auto* onOff = dynamic_cast<COnOffButton*> (v))
		{
			// The band switches stand beside their band's name; the others name themselves.
			const bool bandSwitch = onOff->getTag () >= 0 && onOff->getTag () != kv::ParamIds::kBypass;
			if (!bandSwitch)
				switchTitles.insert (onOff->getTitle ());
			// Switches with no title are skipped for measuring. They still count as buttons.
			if (!onOff->getTitle ().empty ())
				expectRoom (onOff->getTitle (), onOff->getFont (), width);
		}
		else if (auto* text = dynamic_cast<CTextButton*> (v))
			expectRoom (text->getTitle (), text->getFont (), width);
		else if (auto* segments = dynamic_cast<CSegmentButton*> (v))
			for (const std::string& name : segments->getSegmentNames ())
				expectRoom (name, segments->getFont (), width / double (segments->getSegmentNames ().size ()));
		else if (auto* listen = dynamic_cast<kv::KvListenButton*> (v))
			expectRoom (kv::KvListenButton::kTitle, listen->getFont (), width);
		else
			return;
		// Only the button kinds above reach this line, because any other view returned early.
		++buttons;
	});
	// At least 17 buttons of these kinds must be found in the open editor.
	EXPECT_GE (buttons, 6 + 6 + 2 + 3);
	EXPECT_EQ (switchTitles, (std::set<std::string> {"About", "Bypass"}));
	view->removed ();
}

TEST_F (Editor, ASwitchedOffBandDimsItsWholeColumnAndStillTakesClicks)
{
	auto view = openEditor ();
	auto* editor = dynamic_cast<VST3Editor*> (view.get ());
	ASSERT_NE (editor, nullptr);
	CFrame& frame = *editor->getFrame ();
	const int band = 2;
	CKnob* knob = nullptr;
	forEachView (&frame, [&] (CView* v) {
		// Finds the knob bound to the q parameter of band 2. If several match, the last one found
		// is kept.
		if (auto* candidate = dynamic_cast<CKnob*> (v); candidate && candidate->getTag () == int32_t (kv::ParamIds::q (band)))
			knob = candidate;
	});
	ASSERT_NE (knob, nullptr);
	const CRect area = knob->getFrameRect ();
	// How far the knob's pixels stand out from the column's background (its box's corner).
	auto contrast = [&] {
		frame.render ();
		const PixelBuffer& shown = frame.getPixelBuffer ();
		// The pixel at the top-left corner of the knob's box stands for the column's background.
		const uint32_t background = shown.getPixel (int (area.left), int (area.top));
		double sum = 0.0;
		for (int y = int (area.top); y < int (area.bottom); ++y)
			for (int x = int (area.left); x < int (area.right); ++x)
				for (const int shift : {0, 8, 16})
					sum += std::abs (int ((shown.getPixel (x, y) >> shift) & 0xff) - int ((background >> shift) & 0xff));
		return sum;
	};
	// The band is switched on first, so the baseline is measured in the state a playing band
	// shows.
	controller->setParamNormalized (kv::ParamIds::enabled (band), 1.0);
	const double on = contrast ();
	controller->setParamNormalized (kv::ParamIds::enabled (band), 0.0);
	const double off = contrast ();
	EXPECT_LT (off, on * 0.5) << "the knob of a switched-off band stands out as a playing one's";
	controller->setParamNormalized (kv::ParamIds::enabled (band), 1.0);
	// Switching back must give exactly the first sum, so dimming leaves no trace behind.
	EXPECT_EQ (contrast (), on);
	// The veil takes no mouse: the knob under it is what a click reaches.
	controller->setParamNormalized (kv::ParamIds::enabled (band), 0.0);
	// getViewAt is asked for the deepest view at the knob's centre, and it must answer the knob
	// itself, not the dimming layer over it.
	EXPECT_EQ (frame.getViewAt (area.getCenter (), true, true), knob);
	view->removed ();
}

TEST_F (Editor, EveryControlIsBoundToAParameterAndEveryParameterHasAControl)
{
	auto view = openEditor ();
	auto* editor = dynamic_cast<VST3Editor*> (view.get ());
	ASSERT_NE (editor, nullptr);
	std::set<int32_t> editingTags;
	int unboundEditors = 0;
	forEachView (editor->getFrame (), [&] (CView* v) {
		// Only knobs and on/off switches count as editing controls. Text and segment buttons are
		// passed over.
		const bool edits = dynamic_cast<CKnob*> (v) || dynamic_cast<COnOffButton*> (v);
		auto* control = dynamic_cast<CControl*> (v);
		if (!control || !edits)
			return;
		if (control->getTag () < 0)
			++unboundEditors;  // the about switch
		else
		{
			// Every bound tag must name a parameter the controller knows.
			EXPECT_NE (controller->getParameterObject (static_cast<Vst::ParamID> (control->getTag ())), nullptr)
			    << control->getTag ();
			editingTags.insert (control->getTag ());
		}
	});
	// Exactly one editing control, the about switch, is bound to nothing.
	EXPECT_EQ (unboundEditors, 1);
	for (int32 i = 0; i < controller->getParameterCount (); ++i)
	{
		Vst::ParameterInfo info {};
		controller->getParameterInfo (i, info);
		// The set holds each tag once, so a count of 1 means the parameter has at least one
		// control.
		EXPECT_EQ (editingTags.count (static_cast<int32_t> (info.id)), 1u) << info.id;
	}
	view->removed ();
}

} // namespace
