// The frame's idle round: every registered view hears each round once, in the order it joined;
// a view may leave, or make another leave, from within a round; a view that leaves the tree is
// forgotten.
#include "vstgui/lib/cframe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;

class IdleView : public CView
{
public:
	IdleView (std::vector<std::string>& log, std::string name)
	: CView (CRect (0, 0, 1, 1)), log (log), name (std::move (name))
	{
	}
	void onIdle () override
	{
		log.push_back (name);
		if (during)
			during ();
	}
	std::function<void ()> during;

private:
	std::vector<std::string>& log;
	std::string name;
};

class FrameIdle : public testing::Test
{
protected:
	/** A view added to the frame (which owns it) and registered for idle calls. */
	IdleView* join (const std::string& name)
	{
		auto* view = new IdleView (log, name);
		frame->addView (view);
		return view;
	}
	void SetUp () override { ASSERT_TRUE (frame->open ()); }
	void TearDown () override
	{
		frame->close ();
		frame->forget ();
	}

	CFrame* frame = new CFrame (CRect (0, 0, 10, 10));
	std::vector<std::string> log;
};

TEST_F (FrameIdle, ViewsHearEachRoundOnceInOrder)
{
	IdleView* a = join ("a");
	IdleView* b = join ("b");
	frame->registerIdleView (a);
	frame->registerIdleView (b);
	frame->registerIdleView (a);
	frame->onIdle ();
	EXPECT_EQ (log, (std::vector<std::string> {"a", "b"}));
	frame->unregisterIdleView (a);
	frame->onIdle ();
	EXPECT_EQ (log, (std::vector<std::string> {"a", "b", "b"}));
}

TEST_F (FrameIdle, ViewsMayLeaveDuringARound)
{
	IdleView* a = join ("a");
	IdleView* b = join ("b");
	IdleView* c = join ("c");
	// a takes b out before b's turn, and leaves itself; c joins during the round and is heard
	// from the next one.
	a->during = [&] {
		frame->unregisterIdleView (b);
		frame->unregisterIdleView (a);
		frame->registerIdleView (c);
	};
	frame->registerIdleView (a);
	frame->registerIdleView (b);
	frame->onIdle ();
	EXPECT_EQ (log, (std::vector<std::string> {"a"}));
	frame->onIdle ();
	EXPECT_EQ (log, (std::vector<std::string> {"a", "c"}));
}

TEST_F (FrameIdle, AViewThatLeavesTheTreeIsForgotten)
{
	IdleView* a = join ("a");
	IdleView* b = join ("b");
	frame->registerIdleView (a);
	frame->registerIdleView (b);
	frame->removeView (a);
	frame->onIdle ();
	EXPECT_EQ (log, (std::vector<std::string> {"b"}));
}

} // namespace
