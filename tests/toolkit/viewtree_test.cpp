// The view tree: ownership, listeners, dirty areas, event routing and focus.
#include "toolkit_test_support.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/iviewlistener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using testing::ElementsAre;

// Writes every notification as "event:name" into a shared log.
class RecordingListener : public IViewListener
{
public:
	RecordingListener (std::vector<std::string>& log, std::string name) : log (log), name (std::move (name)) {}

	void viewSizeChanged (CView*, const CRect& old) override
	{
		// Logs the width before the change, so front going from 20 to 30 wide logs 20.
		log.push_back ("sizeChanged:" + name + ":" + std::to_string (int (old.getWidth ())));
	}
	void viewAttached (CView*) override { log.push_back ("attached:" + name); }
	void viewRemoved (CView*) override { log.push_back ("removed:" + name); }
	void viewLostFocus (CView*) override { log.push_back ("lostFocus:" + name); }
	void viewTookFocus (CView*) override { log.push_back ("tookFocus:" + name); }
	void viewWillDelete (CView*) override { log.push_back ("willDelete:" + name); }

private:
	std::vector<std::string>& log;
	std::string name;
};

// A view that records its mouse events with the points it was given.
class ClickView : public CView
{
public:
	// A downResult of kMouseEventNotHandled lets a test make the view decline clicks.
	ClickView (const CRect& size, std::vector<std::string>& log, std::string name,
	           CMouseEventResult downResult = kMouseEventHandled)
	: CView (size), log (log), name (std::move (name)), downResult (downResult)
	{
	}
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState&) override
	{
		record ("down", where);
		return downResult;
	}
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState&) override
	{
		record ("moved", where);
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState&) override
	{
		record ("up", where);
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseExited (CPoint& where, const CButtonState&) override
	{
		record ("exited", where);
		return kMouseEventHandled;
	}
	bool onWheel (const CPoint& where, const float&, const CButtonState&) override
	{
		record ("wheel", where);
		return true;
	}
	void draw (CDrawContext* context) override
	{
		++draws;
		context->setFillColor (kWhiteCColor);
		// Filling its rectangle white makes a redraw visible in the frame's pixels.
		context->drawRect (getViewSize (), kDrawFilled);
	}

	int draws {0};

private:
	void record (const char* what, const CPoint& where)
	{
		// Coordinates are cut to whole numbers.
		log.push_back (std::string (what) + ":" + name + "@" + std::to_string (int (where.x)) + "," +
		               std::to_string (int (where.y)));
	}
	std::vector<std::string>& log;
	std::string name;
	CMouseEventResult downResult;
};

class ViewTree : public testing::Test
{
protected:
	void SetUp () override
	{
		// The frame is 200 by 100; the panel sits at (50, 20) and is 100 by 60. back fills the
		// panel, and front covers panel 10, 10 to 30, 30, which is frame 60, 30 to 80, 50.
		frame = new CFrame ({0, 0, 200, 100});
		panel = new CViewContainer ({50, 20, 150, 80});
		back = new ClickView ({0, 0, 100, 60}, log, "back");
		front = new ClickView ({10, 10, 30, 30}, log, "front");
		panel->addView (back);
		// Added after back, front is on top where the two overlap.
		panel->addView (front);
		frame->addView (panel);
	}
	void TearDown () override
	{
		if (frame)
			frame->forget ();
	}

	std::vector<std::string> log;
	CFrame* frame {nullptr};
	CViewContainer* panel {nullptr};
	ClickView* back {nullptr};
	ClickView* front {nullptr};
};

TEST_F (ViewTree, ChildrenKeepTheirOrderAndParent)
{
	ASSERT_EQ (panel->getNbViews (), 2u);
	EXPECT_EQ (panel->getView (0), back);
	EXPECT_EQ (panel->getView (1), front);
	EXPECT_EQ (front->getParentView (), panel);
	// Frame coordinates add the panel's origin: 50 + 10 and 20 + 10.
	EXPECT_EQ (front->getFrameRect (), CRect (60, 30, 80, 50));
	// Adding a view that already has a parent fails.
	EXPECT_FALSE (panel->addView (front)) << "a view has one parent";
	auto* middle = new CView ({0, 0, 1, 1});
	// Passing front as the second argument inserts the new view before it.
	panel->addView (middle, front);
	EXPECT_EQ (panel->getView (1), middle);
}

TEST_F (ViewTree, ListenersHearAttachSizeFocusRemoveAndDelete)
{
	RecordingListener listener (log, "front");
	front->registerViewListener (&listener);
	// The extra reference keeps front alive after removal, so its deletion happens at this test's
	// forget.
	front->remember ();
	frame->open ();
	front->setViewSize ({10, 10, 40, 30});
	frame->setFocusView (front);
	frame->setFocusView (nullptr);
	panel->removeView (front);
	// A count of 1 shows the container gave up its reference on removal.
	EXPECT_EQ (front->getNbReference (), 1);
	front->forget ();
	EXPECT_THAT (log, ElementsAre ("attached:front", "sizeChanged:front:20", "tookFocus:front", "lostFocus:front",
	                               "removed:front", "willDelete:front"));
}

TEST_F (ViewTree, AListenerMayUnregisterWhileBeingTold)
{
	struct OneShot : ViewListenerAdapter
	{
		int calls {0};
		void viewAttached (CView* view) override
		{
			++calls;
			// Unregistering during the notification must not make the view skip the second
			// listener.
			view->unregisterViewListener (this);
		}
	} first, second;
	front->registerViewListener (&first);
	front->registerViewListener (&second);
	frame->open ();
	EXPECT_EQ (first.calls, 1);
	EXPECT_EQ (second.calls, 1);
}

TEST_F (ViewTree, AListenerMayTakeTheViewOutWhileItIsBeingRemoved)
{
	struct Remover : ViewListenerAdapter
	{
		// Passing false takes the view out without the container releasing its reference.
		void viewRemoved (CView* view) override { view->getParentView ()->removeView (view, false); }
	} remover;
	front->registerViewListener (&remover);
	front->remember ();
	frame->open ();
	EXPECT_TRUE (panel->removeView (front));
	EXPECT_FALSE (panel->isChild (front));
	// Two references remain: this test's own remember and the one the container never released.
	// Hence the two forgets below.
	EXPECT_EQ (front->getNbReference (), 2) << "the listener that took it out now holds the container's reference";
	front->unregisterViewListener (&remover);
	front->forget ();
	front->forget ();
}

TEST_F (ViewTree, InvalidatedViewsMakeDirtyAreasInFrameCoordinates)
{
	frame->open ();
	// Opening dirties the whole frame, and rendering clears it.
	ASSERT_THAT (frame->getDirtyRects (), ElementsAre (CRect (0, 0, 200, 100)));
	frame->render ();
	EXPECT_TRUE (frame->getDirtyRects ().empty ());
	EXPECT_TRUE (frame->render ().empty ()) << "an idle frame redraws nothing";

	front->invalid ();
	EXPECT_THAT (frame->getDirtyRects (), ElementsAre (CRect (60, 30, 80, 50)));
	// Overlapping areas merge; separate ones stay apart.
	front->invalidRect ({20, 20, 40, 40});
	// The frame's own rectangle, apart from the other, stays a separate entry.
	frame->invalidRect ({0, 0, 5, 5});
	EXPECT_THAT (frame->getDirtyRects (), ElementsAre (CRect (60, 30, 90, 60), CRect (0, 0, 5, 5)));
}

TEST_F (ViewTree, RenderingRedrawsOnlyWhatIsDirty)
{
	frame->open ();
	frame->render ();
	const int backDraws = back->draws;
	const int frontDraws = front->draws;
	// A corner of the back view, away from the front view.
	back->invalidRect ({90, 50, 100, 60});
	frame->render ();
	EXPECT_EQ (back->draws, backDraws + 1);
	EXPECT_EQ (front->draws, frontDraws);
	// Pixel (145, 75) lies inside the redrawn corner, so it is white.
	EXPECT_EQ (frame->getPixelBuffer ().getPixel (145, 75), PixelBuffer::pack (kWhiteCColor));
}

TEST_F (ViewTree, MouseEventsGoToTheTopmostViewAndStayWithIt)
{
	frame->open ();
	kvtest::mouseDown (*frame, {65, 35});
	kvtest::mouseMove (*frame, {190, 95});
	kvtest::mouseUp (*frame, {190, 95});
	kvtest::mouseMove (*frame, {65, 35});
	// The first click hits front at frame (65, 35), which is panel (15, 15). While pressed, front
	// also gets the move far outside it, at panel (140, 75). The last click, at frame (140, 70),
	// is panel (90, 50), outside front, so back gets it.
	kvtest::mouseDown (*frame, {140, 70});
	// Points arrive in the coordinates of the view's own size, its parent's. The move after the
	// release is a hover over the view under the pointer.
	EXPECT_THAT (log, ElementsAre ("down:front@15,15", "moved:front@140,75", "up:front@140,75",
	                               "moved:front@15,15", "down:back@90,50"));
}

TEST_F (ViewTree, MovesWithoutButtonGoToTheViewUnderThePointerWhichHearsWhenItIsLeft)
{
	frame->open ();
	kvtest::mouseMove (*frame, {65, 35});
	kvtest::mouseMove (*frame, {66, 36});
	kvtest::mouseMove (*frame, {140, 70});
	kvtest::mouseMove (*frame, {195, 5});
	// When the pointer leaves a view, that view gets an exit with the new point. The last move, to
	// frame (195, 5), gives (145, -15), which lies outside the panel, so back is told it was left.
	EXPECT_THAT (log, ElementsAre ("moved:front@15,15", "moved:front@16,16", "exited:front@90,50",
	                               "moved:back@90,50", "exited:back@145,-15"));
}

TEST_F (ViewTree, UnhandledClicksAndWheelsGoUpToTheParent)
{
	// passive declines clicks. Its holder, added last, lies at frame 0 to 40, clear of the panel.
	auto* passive = new ClickView ({0, 0, 10, 10}, log, "passive", kMouseEventNotHandled);
	auto* holder = new CViewContainer ({0, 0, 40, 40});
	holder->addView (passive);
	frame->addView (holder);
	frame->open ();
	// passive sees the click, but no ancestor handles it either, so the frame reports it
	// unhandled.
	EXPECT_EQ (kvtest::mouseDown (*frame, {5, 5}), kMouseEventNotHandled);
	EXPECT_TRUE (frame->onWheel ({65, 35}, 1.f, CButtonState ()));
	// No view lies under (195, 5), so this wheel reaches nobody.
	EXPECT_FALSE (frame->onWheel ({195, 5}, 1.f, CButtonState ()));
	EXPECT_THAT (log, ElementsAre ("down:passive@5,5", "wheel:front@15,15"));
}

TEST_F (ViewTree, ARemovedViewGetsNoMoreEvents)
{
	frame->open ();
	kvtest::mouseDown (*frame, {65, 35});
	// Removing front in the middle of a press ends its capture.
	panel->removeView (front);
	kvtest::mouseMove (*frame, {70, 40});
	kvtest::mouseUp (*frame, {70, 40});
	// The move is a hover over the view now under the pointer; the release reaches nobody.
	EXPECT_THAT (log, ElementsAre ("down:front@15,15", "moved:back@20,20"));
}

TEST_F (ViewTree, HiddenViewsAreNeitherDrawnNorHit)
{
	frame->open ();
	front->setVisible (false);
	frame->render ();
	const int draws = front->draws;
	kvtest::mouseDown (*frame, {65, 35});
	front->invalid ();
	frame->render ();
	EXPECT_EQ (front->draws, draws);
	// Hidden front lets the click at frame (65, 35) through to back at panel (15, 15), and its
	// invalid() causes no draw.
	EXPECT_THAT (log, ElementsAre ("down:back@15,15"));
}

TEST_F (ViewTree, ClosingTheFrameRemovesAndDestroysEveryView)
{
	RecordingListener backListener (log, "back");
	RecordingListener panelListener (log, "panel");
	back->registerViewListener (&backListener);
	panel->registerViewListener (&panelListener);
	frame->open ();
	log.clear ();
	frame->close ();
	EXPECT_EQ (frame->getNbViews (), 0u);
	EXPECT_FALSE (frame->isOpen ());
	// Both views are removed before either is deleted, and the child goes before its parent in
	// each phase; front has no listener, so it logs nothing.
	EXPECT_THAT (log, ElementsAre ("removed:back", "removed:panel", "willDelete:back", "willDelete:panel"));
}

TEST (Frame, ResizingResizesThePixelsAndDirtiesEverything)
{
	CFrame* frame = new CFrame ({0, 0, 10, 10});
	frame->open ();
	frame->render ();
	frame->setViewSize ({0, 0, 30, 20});
	EXPECT_EQ (frame->getPixelBuffer ().getWidth (), 30);
	EXPECT_EQ (frame->getPixelBuffer ().getHeight (), 20);
	// Resizing reallocates the pixel buffer and dirties the whole new area.
	EXPECT_THAT (frame->getDirtyRects (), ElementsAre (CRect (0, 0, 30, 20)));
	frame->setViewSize ({0, 0, 1e9, 10});
	// A width of 1e9 is limited to 8192 pixels.
	EXPECT_EQ (frame->getPixelBuffer ().getWidth (), 8192);
	frame->forget ();
}

} // namespace
