/*
 * Runs a host program as a child process and talks to it line by line. The constructor wires the
 * child's standard input and output to two pipes and sends its standard error to a temporary file.
 * send writes lines to the child, and waitFor reads through readSome, which splits output into
 * received lines. finish closes the input, drains output until the child ends or two minutes pass,
 * reaps it and loads the saved standard error. The destructor kills and reaps a child that finish
 * did not reap, and removes the temporary file.
 */
#include "hostprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kvtest {

HostProcess::HostProcess (const std::vector<std::string>& commandLine)
{
	// mkstemp replaces the trailing XXXXXX in place, so the array then holds the real file name.
	char stderrTemplate[] = "/tmp/kv-window-host-XXXXXX";
	const int stderrFile = mkstemp (stderrTemplate);
	int toChild[2];
	int fromChild[2];
	// On any failure here pid stays -1, so isRunning reports false and the destructor has no child
	// to kill.
	if (stderrFile < 0 || pipe (toChild) != 0 || pipe (fromChild) != 0)
		return;
	stderrPath = stderrTemplate;
	pid = fork ();
	if (pid == 0)
	{
		// Each original descriptor is closed once duplicated, so the child keeps only its standard
		// streams.
		dup2 (toChild[0], STDIN_FILENO);
		dup2 (fromChild[1], STDOUT_FILENO);
		dup2 (stderrFile, STDERR_FILENO);
		for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], stderrFile})
			close (fd);
		std::vector<char*> arguments;
		for (const std::string& argument : commandLine)
			arguments.push_back (const_cast<char*> (argument.c_str ()));
		arguments.push_back (nullptr);
		// The arguments point into commandLine's strings, which stay alive in the forked copy
		// until execvp replaces the image; the first argument is looked up on PATH.
		execvp (arguments[0], arguments.data ());
		// Reached only when execvp fails; finish then reports exit status 127.
		_exit (127);
	}
	close (toChild[0]);
	close (fromChild[1]);
	close (stderrFile);
	input = toChild[1];
	output = fromChild[0];
	// A host that ends early must not end this process with SIGPIPE.
	signal (SIGPIPE, SIG_IGN);
}

HostProcess::~HostProcess ()
{
	if (pid > 0)
	{
		kill (pid, SIGKILL);
		waitpid (pid, nullptr, 0);
	}
	if (input >= 0)
		close (input);
	if (output >= 0)
		close (output);
	if (!stderrPath.empty ())
		unlink (stderrPath.c_str ());
}

void HostProcess::send (const std::string& line)
{
	const std::string text = line + "\n";
	// A short or failed write closes the input for good, so later sends do nothing and the child
	// sees end of input.
	if (input >= 0 && write (input, text.data (), text.size ()) != static_cast<ssize_t> (text.size ()))
	{
		close (input);
		input = -1;
	}
}

bool HostProcess::readSome (std::chrono::milliseconds wait)
{
	if (output < 0)
		return false;
	pollfd ready {output, POLLIN, 0};
	// A timeout writes nothing into received but keeps the stream open, so callers keep waiting.
	if (poll (&ready, 1, static_cast<int> (wait.count ())) <= 0)
		return true;
	char buffer[4096];
	const ssize_t count = read (output, buffer, sizeof (buffer));
	// End of file or a read error closes output, which finish takes to mean the child has ended.
	if (count <= 0)
	{
		close (output);
		output = -1;
		return false;
	}
	partial.append (buffer, static_cast<size_t> (count));
	size_t end;
	// Only whole lines are moved out of partial; with "ab\r\ncd" read, "ab" is stored and "cd"
	// waits for its newline.
	while ((end = partial.find ('\n')) != std::string::npos)
	{
		std::string line = partial.substr (0, end);
		if (!line.empty () && line.back () == '\r')
			line.pop_back ();
		received.push_back (line);
		partial.erase (0, end + 1);
	}
	return true;
}

std::optional<std::string> HostProcess::waitFor (const std::string& prefix, std::chrono::seconds deadline)
{
	const auto giveUp = std::chrono::steady_clock::now () + deadline;
	for (;;)
	{
		// examined persists across calls, so each received line is matched at most once, and lines
		// skipped here are never offered to a later waitFor, whatever its prefix.
		for (; examined < received.size (); ++examined)
		{
			if (received[examined].compare (0, prefix.size (), prefix) == 0)
				return received[examined++];
		}
		// The deadline is checked only between reads of at most 100 ms, so a wait can run that
		// much past it.
		if (std::chrono::steady_clock::now () >= giveUp || !readSome (std::chrono::milliseconds (100)))
			return std::nullopt;
	}
}

int HostProcess::finish ()
{
	if (input >= 0)
	{
		close (input);
		input = -1;
	}
	// A host that does not end after its input did is stuck: it ends here, as a failure.
	const auto giveUp = std::chrono::steady_clock::now () + std::chrono::seconds (120);
	// Reading until end of file keeps the child from blocking on a full output pipe while it shuts
	// down.
	while (readSome (std::chrono::milliseconds (100)) && std::chrono::steady_clock::now () < giveUp)
		;
	// Output still open means the two minutes ran out, so the child is killed and its status shows
	// a signal.
	if (output >= 0)
		kill (pid, SIGKILL);
	int status = 0;
	waitpid (pid, &status, 0);
	pid = -1;
	std::ifstream errors (stderrPath);
	std::stringstream text;
	text << errors.rdbuf ();
	stderrText = text.str ();
	// A child ended by a signal, including the kill above, gives -1.
	return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

} // namespace kvtest
