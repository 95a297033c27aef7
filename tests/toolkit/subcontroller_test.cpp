// The creation protocol observed through recording controllers: who is asked what, in which
// order, and how a sub-controller's views and the sub-controller itself are torn down.
#include "toolkit_test_support.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/iviewlistener.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using testing::ElementsAre;

// Names a view by its kind and the top-left corner of its size rectangle, which is in its parent's
// coordinates; a knob at (170, 0) becomes "knob@170,0". The casts are tried in order, so the first
// match wins, and anything unmatched is "view". The int conversion cuts fractions, so 170.6 would
// also log as 170.
std::string describe (CView* view)
{
	std::string kind = dynamic_cast<CKnob*> (view)           ? "knob"
	                   : dynamic_cast<CTextLabel*> (view)    ? "label"
	                   : dynamic_cast<COnOffButton*> (view)  ? "switch"
	                   : dynamic_cast<CViewContainer*> (view) ? "container"
	                                                          : "view";
	return kind + "@" + std::to_string (int (view->getViewSize ().left)) + "," +
	       std::to_string (int (view->getViewSize ().top));
}

// Logs every question as "name.question(...)"; a sub-controller adds 100 to the tags it names,
// so that the tag a control ends with shows who named it.
class RecordingController : public IController, public ViewListenerAdapter
{
public:
	// The log is held by reference, so the vector must outlive the controller; sub-controllers it
	// creates share the same log.
	RecordingController (std::string name, std::vector<std::string>& log) : name (std::move (name)), log (log) {}
	~RecordingController () override
	{
		// The views it knows are still alive here: they may be asked about themselves.
		for (CView* view : verified)
			view->unregisterViewListener (this);
		// Every view still in verified has been unregistered by this point. So "about.deleted(2
		// alive)" means the label and the switch were both undeleted when the sub-controller went.
		log.push_back (name + ".deleted(" + std::to_string (verified.size ()) + " alive)");
	}

	void valueChanged (CControl* control) override { log.push_back (name + ".valueChanged(" + describe (control) + ")"); }
	int32_t getTagForName (UTF8StringPtr tagName, int32_t registeredTag) const override
	{
		log.push_back (name + ".getTagForName(" + tagName + "," + std::to_string (registeredTag) + ")");
		// Only the controller named "root" returns the registered tag unchanged. Gain is
		// registered as 1, so the root's knob keeps 1 and the about part's switch gets 101.
		return name == "root" ? registeredTag : registeredTag + 100;
	}
	IControlListener* getControlListener (UTF8StringPtr tagName) override
	{
		log.push_back (name + ".getControlListener(" + tagName + ")");
		return this;
	}
	CView* createView (const UIAttributes& attributes, const IUIDescription*) override
	{
		const std::string* custom = attributes.getAttributeValue ("custom-view-name");
		log.push_back (name + ".createView(" + *custom + ")");
		// Only the custom name "Special" gets a controller-made label. Any other name returns
		// null, and the description then builds the view by its class, as
		// CustomViewsRefusedViewsAndNoController checks.
		return *custom == "Special" ? new CTextLabel (CRect (), "custom") : nullptr;
	}
	CView* verifyView (CView* view, const UIAttributes&, const IUIDescription* description) override
	{
		log.push_back (name + ".verifyView(" + describe (view) + ")");
		// While a part with its own sub-controller is being built, the description must report
		// that sub-controller as its controller, not the outer one.
		EXPECT_EQ (description->getController (), this);
		// Only labels and switches are tracked and listened to. Knobs and containers pass through
		// unwatched, which is why the removal log names only the switch and the label.
		if (dynamic_cast<CTextLabel*> (view) || dynamic_cast<COnOffButton*> (view))
		{
			verified.push_back (view);
			view->registerViewListener (this);
		}
		// Returning the view keeps it; returning null drops it, as the Refusing controller at the
		// end of this file shows.
		return view;
	}
	IController* createSubController (UTF8StringPtr subName, const IUIDescription*) override
	{
		log.push_back (name + ".createSubController(" + subName + ")");
		// Only "AboutController" gets a new controller, sharing this log. Any other name returns
		// null and leaves that part to the asking controller. The test never deletes the new
		// controller, yet its "deleted" entry appears when its part is torn down.
		return std::string (subName) == "AboutController" ? new RecordingController ("about", log) : nullptr;
	}

	// The entry carries no controller name, so it is the log order that shows which listener
	// spoke.
	void viewRemoved (CView* view) override { log.push_back ("removed:" + describe (view)); }
	void viewWillDelete (CView* view) override
	{
		log.push_back ("willDelete:" + describe (view));
		// Dropping the view here keeps the destructor from unregistering from a view that is
		// already gone.
		verified.erase (std::remove (verified.begin (), verified.end (), view), verified.end ());
		view->unregisterViewListener (this);
	}

	// Views this controller verified and still listens to, in verification order.
	std::vector<CView*> verified;

private:
	std::string name;
	std::vector<std::string>& log;
};

// Watches views from outside any controller.
struct Watcher : ViewListenerAdapter
{
	explicit Watcher (std::vector<std::string>& log) : log (log) {}
	void viewRemoved (CView* view) override { log.push_back ("watch.removed:" + describe (view)); }
	// Logs under "watch." so its entries can be told apart from a controller's in the same log.
	void viewWillDelete (CView* view) override { log.push_back ("watch.willDelete:" + describe (view)); }
	std::vector<std::string>& log;
};

class SubControllers : public testing::Test
{
protected:
	// Builds the "view" template with the root controller, then puts it into a 300 by 120 frame
	// and opens the frame. Each test starts with the creation log already filled.
	void SetUp () override
	{
		description = std::make_unique<UIDescription> (KV_TOOLKIT_RESOURCES "subcontrollers.uidesc");
		ASSERT_TRUE (description->parse ());
		// The template's root must be a container, because its parts are fetched by index below.
		root = dynamic_cast<CViewContainer*> (description->createView ("view", &controller));
		ASSERT_TRUE (root);
		frame = new CFrame ({0, 0, 300, 120});
		// The frame takes the root; TearDown releases only the frame.
		frame->addView (root);
		frame->open ();
		// Child 1 is the part whose verifyView came from "about" at (50, 0).
		about = dynamic_cast<CViewContainer*> (root->getView (1));
		ASSERT_TRUE (about);
	}
	void TearDown () override
	{
		// An ASSERT in SetUp can return before the frame exists, so it may still be null.
		if (frame)
			frame->forget ();
	}

	std::vector<std::string> log;
	// It is declared after log, so it is built after the vector it refers to and destroyed before
	// it.
	RecordingController controller {"root", log};
	std::unique_ptr<UIDescription> description;
	CFrame* frame {nullptr};
	CViewContainer* root {nullptr};
	CViewContainer* about {nullptr};
};

TEST_F (SubControllers, EachViewIsBuiltTaggedAndVerifiedByItsController)
{
	// Tag and listener are asked before a control is verified. A sub-controller is created before
	// its part's children, which are verified before their container, and the container itself is
	// verified by the sub-controller. The declined "Unknown" part is answered by the root
	// throughout, and the root's own container comes last.
	EXPECT_THAT (log, ElementsAre ("root.getTagForName(Gain,1)", "root.getControlListener(Gain)", "root.verifyView(knob@0,0)",
	                               "root.createSubController(AboutController)", "about.verifyView(label@0,0)",
	                               "about.getTagForName(Gain,1)", "about.getControlListener(Gain)",
	                               "about.verifyView(switch@170,0)", "about.verifyView(container@50,0)",
	                               "root.createSubController(Unknown)", "root.getTagForName(Gain,1)",
	                               "root.getControlListener(Gain)", "root.verifyView(knob@0,0)",
	                               "root.verifyView(container@50,70)", "root.verifyView(container@0,0)"));
	EXPECT_EQ (dynamic_cast<CControl*> (root->getView (0))->getTag (), 1);
	auto* aboutSwitch = dynamic_cast<COnOffButton*> (about->getView (1));
	ASSERT_TRUE (aboutSwitch);
	EXPECT_EQ (aboutSwitch->getTag (), 101);
	EXPECT_TRUE (about->getController ());
	// Index 2 is the part at (50, 70) whose sub-controller was declined.
	EXPECT_FALSE (dynamic_cast<CViewContainer*> (root->getView (2))->getController ())
	    << "a declined sub-controller leaves the part to the outer controller";
}

TEST_F (SubControllers, TheSubControllerListensToItsControls)
{
	log.clear ();
	// The switch sits at x 170 inside the part, which starts at x 50 in a root at x 0, so it
	// covers frame x 220 onward. The point 225, 5 lands on it; 5, 5 lands on the root knob.
	kvtest::mouseDown (*frame, {225, 5});
	kvtest::mouseDown (*frame, {5, 5});
	EXPECT_THAT (log, ElementsAre ("about.valueChanged(switch@170,0)"))
	    << "the root knob has the root as listener and a click does not change it";
}

TEST_F (SubControllers, RemovalDetachesTheViewsThenDeletesTheControllerThenTheViews)
{
	Watcher watcher (log);
	// Only the label, at index 0 of the part, gets a second listener outside the controller.
	about->getView (0)->registerViewListener (&watcher);
	log.clear ();
	root->removeView (about);
	// Removal notifies the switch before the label, the reverse of child order. The sub-controller
	// is deleted while both views live; the label's deletion then reaches only the watcher, and
	// the unwatched switch logs nothing.
	EXPECT_THAT (log, ElementsAre ("removed:switch@170,0", "removed:label@0,0", "watch.removed:label@0,0",
	                               "about.deleted(2 alive)", "watch.willDelete:label@0,0"));
}

TEST_F (SubControllers, ClosingTheFrameTearsDownInTheSameOrder)
{
	log.clear ();
	frame->close ();
	// Yields log.size() for a missing entry, so the ASSERT below first proves the deletion entry
	// is present.
	const auto position = [this] (const std::string& entry) {
		return std::find (log.begin (), log.end (), entry) - log.begin ();
	};
	ASSERT_LT (position ("about.deleted(2 alive)"), static_cast<long> (log.size ()));
	// The full order is not pinned for closing: only both removals must come before the
	// sub-controller's deletion.
	EXPECT_LT (position ("removed:label@0,0"), position ("about.deleted(2 alive)"));
	EXPECT_LT (position ("removed:switch@170,0"), position ("about.deleted(2 alive)"));
}

TEST (CreationProtocol, CustomViewsRefusedViewsAndNoController)
{
	UIDescription description;
	// Gain is registered as tag 5; the first child is a plain CView marked "Special", the second a
	// knob marked "Plain".
	const std::string text = R"({"vstgui-ui-description": {"control-tags": {"Gain": "5"}, "templates": {"view": {
		"attributes": {"size": "100, 50"},
		"children": {
			"CView": {"attributes": {"custom-view-name": "Special", "origin": "10, 5", "size": "30, 20"}},
			"CKnob": {"attributes": {"custom-view-name": "Plain", "origin": "40, 5", "size": "20, 20", "control-tag": "Gain"}}
		}}}}})";
	ASSERT_TRUE (description.parse (reinterpret_cast<const uint8_t*> (text.data ()), text.size ()));

	std::vector<std::string> log;
	RecordingController controller ("root", log);
	CView* root = description.createView ("view", &controller);
	auto* container = dynamic_cast<CViewContainer*> (root);
	ASSERT_TRUE (container);
	ASSERT_EQ (container->getNbViews (), 2u);
	auto* custom = dynamic_cast<CTextLabel*> (container->getView (0));
	ASSERT_TRUE (custom) << "the controller's view replaces the class";
	EXPECT_EQ (custom->getText ().getString (), "custom");
	// The origin (10, 5) and size (30, 20) give the rectangle 10, 5 to 40, 25.
	EXPECT_EQ (custom->getViewSize (), CRect (10, 5, 40, 25)) << "and still takes the attributes";
	EXPECT_TRUE (dynamic_cast<CKnob*> (container->getView (1))) << "a null custom view falls back to the class";
	root->forget ();

	// Without a controller views are built by class, and controls keep their registered tag.
	root = description.createView ("view", nullptr);
	container = dynamic_cast<CViewContainer*> (root);
	ASSERT_TRUE (container);
	ASSERT_EQ (container->getNbViews (), 2u);
	// With no controller the custom name is ignored, so the first child is a CView, not the label.
	EXPECT_FALSE (dynamic_cast<CTextLabel*> (container->getView (0)));
	auto* knob = dynamic_cast<CKnob*> (container->getView (1));
	ASSERT_TRUE (knob);
	EXPECT_EQ (knob->getTag (), 5);
	// No controller means no control listener.
	EXPECT_FALSE (knob->getListener ());
	root->forget ();
}

TEST (CreationProtocol, AViewTheControllerRefusesIsDropped)
{
	struct Refusing : IController
	{
		void valueChanged (CControl*) override {}
		CView* verifyView (CView* view, const UIAttributes&, const IUIDescription*) override
		{
			// Every knob is refused; every other view is kept.
			return dynamic_cast<CKnob*> (view) ? nullptr : view;
		}
	} controller;
	UIDescription description (KV_TOOLKIT_RESOURCES "repeated_children.uidesc");
	ASSERT_TRUE (description.parse ());
	CView* root = description.createView ("view", &controller);
	auto* container = dynamic_cast<CViewContainer*> (root);
	ASSERT_TRUE (container);
	// repeated_children.uidesc builds five children, two of them knobs (see
	// RepeatedChildKeysKeepTheirOrder), so three remain.
	EXPECT_EQ (container->getNbViews (), 3u);
	root->forget ();
}

} // namespace
