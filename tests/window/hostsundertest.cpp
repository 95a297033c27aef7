/*
 * Builds the list of hosts the window tests run against from command-line options and hands out
 * filtered copies of it. parseHostOptions must run first: it removes its own options from argv,
 * always adds the native Linux host from built-in defaults, and adds the AddressSanitizer and Wine
 * hosts only when all their options are given. The filters select hosts by scale, by
 * reportsRunLoop or by having a resizable bundle.
 */
#include "hostsundertest.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace kvtest {
namespace {

// Content scales a Windows host sets for 150 % and 200 % displays.
constexpr double kWindowsScales[] = {1.5, 2.};

// Filled by parseHostOptions; each call appends to it.
std::vector<HostUnderTest> hosts;
// Replaced by --resources; resourceFolder's pointer into it stays valid until then.
std::string resources = KV_RESOURCE_DIR;

} // namespace

bool parseHostOptions (int& argc, char** argv)
{
	// Seeded with the built-in paths, so the Linux host exists without options; an option given
	// twice keeps its last value.
	std::map<std::string, std::string> values {{"--linux-host", KV_WINDOW_HOST},
	                                           {"--linux-bundle", KV_BUNDLE_DIR},
	                                           {"--linux-resizable", KV_RESIZABLE_BUNDLE_DIR}};
	// Starts at 1 so argv[0] stays; other arguments move down in their original order.
	int kept = 1;
	for (int i = 1; i < argc; ++i)
	{
		const std::string option = argv[i];
		const bool ours = option == "--linux-host" || option == "--linux-bundle" || option == "--linux-resizable" ||
		                  option == "--asan-host" || option == "--asan-bundle" || option == "--windows-host" ||
		                  option == "--windows-bundle" || option == "--windows-resizable" || option == "--wine" ||
		                  option == "--resources";
		if (!ours)
		{
			argv[kept++] = argv[i];
			continue;
		}
		if (i + 1 >= argc)
		{
			std::fprintf (stderr, "%s needs a value\n", option.c_str ());
			return false;
		}
		// The value is consumed too, so it is not kept in argv.
		values[option] = argv[++i];
	}
	argc = kept;

	hosts.push_back ({"linux", {values["--linux-host"]}, values["--linux-bundle"], values["--linux-resizable"], "", 1., true});
	if (values.count ("--asan-host") && values.count ("--asan-bundle"))
		hosts.push_back ({"linux_asan", {values["--asan-host"]}, values["--asan-bundle"], "", "", 1., true});
	if (values.count ("--windows-host") && values.count ("--windows-bundle") && values.count ("--wine"))
	{
		// Wine shows the Unix root as drive Z:.
		const std::vector<std::string> launcher {values["--wine"], values["--windows-host"]};
		// Wine shows the Unix root as drive Z:, so the absolute Unix path is prefixed with Z:.
		const std::string bundle = "Z:" + values["--windows-bundle"];
		const std::string resizable = values.count ("--windows-resizable") ? "Z:" + values["--windows-resizable"] : "";
		hosts.push_back ({"windows", launcher, bundle, resizable, "Z:", 1., false});
		for (double scale : kWindowsScales)
			hosts.push_back ({"windows_" + std::to_string (static_cast<int> (scale * 100)), launcher, bundle, "", "Z:",
			                  scale, false});
	}
	if (values.count ("--resources"))
		resources = values["--resources"];
	return true;
}

const std::vector<HostUnderTest>& hostsUnderTest ()
{
	return hosts;
}

// Exact comparison is enough, since every scale is the literal 1 or a kWindowsScales entry.
std::vector<HostUnderTest> unscaledHosts ()
{
	std::vector<HostUnderTest> result;
	for (const HostUnderTest& host : hosts)
		if (host.scale == 1.)
			result.push_back (host);
	return result;
}

std::vector<HostUnderTest> scaledHosts ()
{
	std::vector<HostUnderTest> result;
	for (const HostUnderTest& host : hosts)
		if (host.scale != 1.)
			result.push_back (host);
	return result;
}

std::vector<HostUnderTest> linuxHosts ()
{
	std::vector<HostUnderTest> result;
	for (const HostUnderTest& host : hosts)
		if (host.reportsRunLoop)
			result.push_back (host);
	return result;
}

std::vector<HostUnderTest> resizableHosts ()
{
	std::vector<HostUnderTest> result;
	// Takes each host by value so that swapping its bundle leaves the shared list untouched.
	for (HostUnderTest host : hosts)
	{
		if (host.resizableBundle.empty ())
			continue;
		host.bundle = host.resizableBundle;
		result.push_back (host);
	}
	return result;
}

const char* resourceFolder ()
{
	return resources.c_str ();
}

} // namespace kvtest
