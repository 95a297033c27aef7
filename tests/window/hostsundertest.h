// The window hosts the tests drive: the native one always, and those the command line adds
// (an AddressSanitizer build, the Windows build under Wine at several content scales).
#pragma once

#include <string>
#include <vector>

namespace kvtest {

struct HostUnderTest
{
	std::string name;
	/** The program and the arguments that come before the host's own. */
	std::vector<std::string> launcher;
	/** The plug-in's bundle as the host names it. */
	std::string bundle;
	/** The resizable fixture's bundle as the host names it; empty when not built for it. */
	std::string resizableBundle;
	/** What turns an absolute Unix path into one the host opens. */
	std::string pathPrefix;
	double scale {1.};
	/** A Linux host, which reports its run loop's registrations. */
	bool reportsRunLoop {false};
};

/** Takes this suite's options out of argv: --linux-host, --linux-bundle, --linux-resizable,
    --asan-host, --asan-bundle, --windows-host, --windows-bundle, --windows-resizable (Unix
    paths), --wine, --resources.
    False, with a message on stderr, for an option without its value. */
bool parseHostOptions (int& argc, char** argv);

const std::vector<HostUnderTest>& hostsUnderTest ();
/** The hosts that show the editor at its own size. */
std::vector<HostUnderTest> unscaledHosts ();
/** The Windows hosts at content scales other than 1. */
std::vector<HostUnderTest> scaledHosts ();
/** The hosts that lend views a run loop. */
std::vector<HostUnderTest> linuxHosts ();
/** The unscaled hosts with the resizable fixture, which they load instead of the plug-in. */
std::vector<HostUnderTest> resizableHosts ();
/** The Resources folder of the native build, for the reference renders. */
const char* resourceFolder ();

} // namespace kvtest
