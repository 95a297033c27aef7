// Lines of standard input waiting to be served as commands, one at a time, by the event loop.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace kvhost {

class CommandQueue
{
public:
	using Handler = std::function<void (const std::string& line)>;

	void setHandler (Handler newHandler) { handler = std::move (newHandler); }
	/** Takes input as it arrives; complete lines become commands, without their line ends. */
	void append (const std::string& input);
	/** The input has ended: whatever is left is a command, and then "quit". */
	void finish ();
	/** Serves waiting commands in order until none is left or stop says so. */
	void serve (const std::function<bool ()>& stop);

private:
	Handler handler;
	std::string partial;
	std::deque<std::string> lines;
};

} // namespace kvhost
