// kvquill-host: runs a VST3 plug-in without a DAW.
#include "infocommand.h"

#include <iostream>
#include <string>

#ifndef KV_DEFAULT_BUNDLE
#define KV_DEFAULT_BUNDLE "KV_QUILL.vst3"
#endif

namespace {

int usage ()
{
	std::cerr << "usage: kvquill-host info [BUNDLE]\n"
	          << "  info   factory, classes, buses and parameters of a VST3 bundle\n"
	          << "BUNDLE defaults to " << KV_DEFAULT_BUNDLE << "\n";
	return 2;
}

} // namespace

int main (int argc, char** argv)
{
	if (argc < 2)
		return usage ();
	const std::string command = argv[1];
	const std::string bundle = argc > 2 ? argv[2] : KV_DEFAULT_BUNDLE;
	if (command == "info")
		return kvhost::runInfo (bundle, std::cout, std::cerr);
	return usage ();
}
