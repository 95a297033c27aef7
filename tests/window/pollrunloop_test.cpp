// The host's run loop sleeps until its next timer is due or a descriptor is readable: it wakes
// neither early for a timer (each wait serves it) nor on a fixed beat when nothing is due.
#include "pollrunloop.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Steinberg;

class CountingTimer : public FObject, public Linux::ITimerHandler
{
public:
	void PLUGIN_API onTimer () override { ++calls; }
	int calls = 0;

	OBJ_METHODS (CountingTimer, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::ITimerHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

class CountingHandler : public FObject, public Linux::IEventHandler
{
public:
	void PLUGIN_API onFDIsSet (Linux::FileDescriptor fd) override
	{
		char byte = 0;
		if (read (fd, &byte, 1) == 1)
			++calls;
	}
	int calls = 0;

	OBJ_METHODS (CountingHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::IEventHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

TEST (PollRunLoop, EachWaitWithoutALimitEndsWithItsTimerDueOrItsDescriptorReadable)
{
	auto loop = owned (new kvhost::PollRunLoop);
	auto timer = owned (new CountingTimer);
	auto handler = owned (new CountingHandler);
	int pipeEnds[2];
	ASSERT_EQ (pipe (pipeEnds), 0);
	ASSERT_EQ (loop->registerEventHandler (handler, pipeEnds[0]), kResultTrue);

	// A readable descriptor and no timer: the wait ends when the byte is there.
	ASSERT_EQ (write (pipeEnds[1], "x", 1), 1);
	loop->runOnce (-1);
	EXPECT_EQ (handler->calls, 1);

	// A timer of a few milliseconds, whose due times fall between whole milliseconds.
	ASSERT_EQ (loop->registerTimer (timer, 3), kResultTrue);
	for (int wait = 1; wait <= 20; ++wait)
	{
		loop->runOnce (-1);
		EXPECT_EQ (timer->calls, wait) << "a wait ended before the timer was due";
	}
	// A caller's limit shorter than the timer ends the wait first.
	ASSERT_EQ (loop->unregisterTimer (timer), kResultTrue);
	ASSERT_EQ (loop->registerTimer (timer, 60000), kResultTrue);
	loop->runOnce (5);
	EXPECT_EQ (timer->calls, 20);

	loop->unregisterTimer (timer);
	loop->unregisterEventHandler (handler);
	close (pipeEnds[0]);
	close (pipeEnds[1]);
}

} // namespace
