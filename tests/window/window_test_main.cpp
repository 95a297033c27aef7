// The window tests need a display (Xvfb) and, for the Windows hosts, Wine: scripts/window-tests.sh
// provides both and names the hosts on the command line.
#include "hostsundertest.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
	// The hosts must be known before the parameterised tests are instantiated.
	if (!kvtest::parseHostOptions (argc, argv))
		return 2;
	testing::InitGoogleTest (&argc, argv);
	return RUN_ALL_TESTS ();
}
