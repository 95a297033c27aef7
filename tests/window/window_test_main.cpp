// The window tests need a display (Xvfb) and, for the Windows hosts, Wine: scripts/window-tests.sh
// provides both and names the hosts on the command line.
#include "hostsundertest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main (int argc, char** argv)
{
	// The Linux editors (the hosts' and the reference) start at 100 %, whatever the user saved,
	// and a zoom chosen during the tests stays in this throwaway folder.
	char folder[] = "/tmp/kv-window-config-XXXXXX";
	if (!mkdtemp (folder))
		return 2;
	std::filesystem::create_directories (std::string (folder) + "/kv-quill");
	std::ofstream (std::string (folder) + "/kv-quill/editor.conf") << "zoom=100\n";
	setenv ("XDG_CONFIG_HOME", folder, 1);
	// The hosts must be known before the parameterised tests are instantiated.
	if (!kvtest::parseHostOptions (argc, argv))
		return 2;
	testing::InitGoogleTest (&argc, argv);
	return RUN_ALL_TESTS ();
}
