// A plug-in's editor in a host window, opened and closed on request and driven by commands:
//   open | close | screenshot FILE | resize WIDTH HEIGHT | param ID | quit
// Every command answers with one line: "opened WIDTH HEIGHT LEFT TOP" (the view's size and
// its place on the screen), "closed", "screenshot FILE", "resized WIDTH HEIGHT",
// "param ID VALUE", or "error MESSAGE".
#pragma once

#include "windowhost.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>

namespace kvhost {

class EditorSession
{
public:
	EditorSession (Vst::IEditController* controller, WindowHost& host);
	~EditorSession ();

	/** Creates the controller's "editor" view and shows it; false when either fails. */
	bool open ();
	void close ();
	bool screenshot (const std::string& utf8Path);
	void handleCommand (const std::string& line);

private:
	void report (const std::string& error);

	Vst::IEditController* controller;
	WindowHost& host;
	bool isOpen {false};
};

} // namespace kvhost
