/*
 * Buffers arriving input into complete lines and hands them, oldest first, to one handler whenever
 * the loop serves them.
 */
#include "commandqueue.h"

namespace kvhost {

void CommandQueue::append (const std::string& input)
{
	partial += input;
	size_t end;
	while ((end = partial.find ('\n')) != std::string::npos)
	{
		std::string line = partial.substr (0, end);
		partial.erase (0, end + 1);
		// A CRLF ending leaves a trailing '\r' behind, so "open\r\n" becomes "open".
		if (!line.empty () && line.back () == '\r')
			line.pop_back ();
		lines.push_back (std::move (line));
	}
}

void CommandQueue::finish ()
{
	if (!partial.empty ())
		lines.push_back (partial);
	partial.clear ();
	lines.push_back ("quit");
}

void CommandQueue::serve (const std::function<bool ()>& stop)
{
	while (!lines.empty () && !stop ())
	{
		const std::string line = lines.front ();
		lines.pop_front ();
		if (handler)
			handler (line);
	}
}

} // namespace kvhost
