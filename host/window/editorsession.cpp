/*
 * Parses each command line, acts on the controller or the window host, and prints one result line
 * or an "error" line. isOpen follows whether the host holds this session's view, so open refuses a
 * second view and close does nothing when none is shown. The destructor closes the view, so a
 * session never leaves one in the host.
 */
#include "editorsession.h"

#include "lineoutput.h"

#include <sstream>

namespace kvhost {

EditorSession::EditorSession (Vst::IEditController* controller, WindowHost& host)
: controller (controller), host (host)
{
}

EditorSession::~EditorSession ()
{
	close ();
}

void EditorSession::report (const std::string& error)
{
	printLine ("error %s", error.c_str ());
}

bool EditorSession::open ()
{
	if (isOpen)
	{
		report ("the editor is open already");
		return false;
	}
	// owned adopts the reference createView returns, so a view that fails to open is released when
	// this function returns.
	IPtr<IPlugView> view = owned (controller->createView (Vst::ViewType::kEditor));
	if (!view)
	{
		report ("the plug-in has no editor");
		return false;
	}
	std::string error;
	if (!host.openView (view, error))
	{
		report (error);
		return false;
	}
	isOpen = true;
	const ViewRect area = host.viewArea ();
	printLine ("opened %d %d %d %d", area.getWidth (), area.getHeight (), area.left, area.top);
	return true;
}

void EditorSession::close ()
{
	if (!isOpen)
		return;
	host.closeView ();
	isOpen = false;
	printLine ("closed");
	// This is asked only after closeView, once the view has had its chance to unregister; a
	// non-empty answer is printed as a line of its own.
	const std::string leftovers = host.leftoverRegistrations ();
	if (!leftovers.empty ())
		printLine ("%s", leftovers.c_str ());
}

bool EditorSession::screenshot (const std::string& utf8Path)
{
	std::string error;
	if (!host.saveScreenshot (utf8Path, error))
	{
		report (error);
		return false;
	}
	printLine ("screenshot %s", utf8Path.c_str ());
	return true;
}

void EditorSession::handleCommand (const std::string& line)
{
	std::istringstream words (line);
	std::string command;
	words >> command;
	if (command.empty ())
		return;
	if (command == "open")
		open ();
	else if (command == "close")
	{
		// close itself is silent when nothing is open, so the error is reported here.
		if (!isOpen)
			report ("the editor is not open");
		close ();
	}
	else if (command == "screenshot")
	{
		std::string path;
		// The rest of the line, less its leading blanks, is the path, so it may hold spaces:
		// "screenshot my shot.png" saves "my shot.png".
		std::getline (words >> std::ws, path);
		if (path.empty ())
			report ("screenshot needs a file");
		else
			screenshot (path);
	}
	else if (command == "resize")
	{
		int32 width = 0;
		int32 height = 0;
		ViewRect size;
		if (!(words >> width >> height) || width <= 0 || height <= 0)
			report ("resize needs a width and a height");
		else if (!host.resizeView (width, height, size))
			report ("the view cannot take that size");
		else
			printLine ("resized %d %d", size.getWidth (), size.getHeight ());
	}
	else if (command == "param")
	{
		unsigned long id = 0;
		if (!(words >> id))
			report ("param needs a parameter id");
		else
			printLine ("param %lu %.17g", id, controller->getParamNormalized (static_cast<Vst::ParamID> (id)));
	}
	else if (command == "quit")
		host.quit ();
	else
		report ("unknown command: " + command);
}

} // namespace kvhost
