// The frame's tick: every listener hears each tick once, in the order they joined, and a
// listener may leave, or make another leave, from within a tick.
#include "vstgui/lib/cframe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;

class Listener : public ITickListener
{
public:
	Listener (std::vector<std::string>& log, std::string name) : log (log), name (std::move (name)) {}
	void onFrameTick () override
	{
		log.push_back (name);
		if (onTick)
			onTick ();
	}
	std::function<void ()> onTick;

private:
	std::vector<std::string>& log;
	std::string name;
};

TEST (FrameTick, ListenersHearEachTickOnceInOrder)
{
	CFrame frame (CRect (0, 0, 10, 10));
	std::vector<std::string> log;
	Listener a (log, "a");
	Listener b (log, "b");
	frame.addTickListener (&a);
	frame.addTickListener (&b);
	frame.addTickListener (&a);
	frame.tick ();
	EXPECT_EQ (log, (std::vector<std::string> {"a", "b"}));
	frame.removeTickListener (&a);
	frame.tick ();
	EXPECT_EQ (log, (std::vector<std::string> {"a", "b", "b"}));
}

TEST (FrameTick, ListenersMayLeaveDuringATick)
{
	CFrame frame (CRect (0, 0, 10, 10));
	std::vector<std::string> log;
	Listener a (log, "a");
	Listener b (log, "b");
	Listener c (log, "c");
	// a takes b out before b's turn, and leaves itself; c joins during the round and is heard
	// from the next one.
	a.onTick = [&] {
		frame.removeTickListener (&b);
		frame.removeTickListener (&a);
		frame.addTickListener (&c);
	};
	frame.addTickListener (&a);
	frame.addTickListener (&b);
	frame.tick ();
	EXPECT_EQ (log, (std::vector<std::string> {"a"}));
	frame.tick ();
	EXPECT_EQ (log, (std::vector<std::string> {"a", "c"}));
}

} // namespace
