// How a command fails: a message for stderr and the process's exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace kvhost {

enum ExitCode : int
{
	kExitOk = 0,
	/** A file, bundle or preset could not be used, or the plug-in refused. */
	kExitFailure = 1,
	/** A mistake in the command line: unknown command or option, parameter or value. */
	kExitUsage = 2,
};

class CommandError : public std::runtime_error
{
public:
	CommandError (ExitCode code, const std::string& message) : std::runtime_error (message), code (code) {}

	ExitCode exitCode () const { return code; }

private:
	ExitCode code;
};

inline CommandError usageError (const std::string& message)
{
	return CommandError (kExitUsage, message);
}

inline CommandError failure (const std::string& message)
{
	return CommandError (kExitFailure, message);
}

} // namespace kvhost
