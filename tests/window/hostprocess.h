// The window host as a child process: commands go to its standard input, its lines come back
// from its standard output, and its standard error is kept for the end.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

class HostProcess
{
public:
	/** Starts the program with its arguments; isRunning tells whether that worked. */
	explicit HostProcess (const std::vector<std::string>& commandLine);
	/** Ends the process if it still runs. */
	~HostProcess ();

	HostProcess (const HostProcess&) = delete;
	HostProcess& operator= (const HostProcess&) = delete;

	bool isRunning () const { return pid > 0; }
	void send (const std::string& line);
	/** The next line that starts with prefix, skipping others (they stay in lines()); none
	    when the process ends or stays silent until the deadline. */
	std::optional<std::string> waitFor (const std::string& prefix,
	                                    std::chrono::seconds deadline = std::chrono::seconds (60));
	/** Every line read so far. */
	const std::vector<std::string>& lines () const { return received; }

	/** Closes its input and waits for it to end; the exit status, or -1 when it was killed or
	    did not end within two minutes. */
	int finish ();
	const std::string& errorOutput () const { return stderrText; }

private:
	bool readSome (std::chrono::milliseconds wait);

	int pid {-1};
	int input {-1};
	int output {-1};
	std::string stderrPath;
	std::string stderrText;
	std::string partial;
	std::vector<std::string> received;
	size_t examined {0};
};

} // namespace kvtest
