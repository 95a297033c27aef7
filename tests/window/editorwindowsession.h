// One window host process with the plug-in's editor open, driven through its commands.
#pragma once

#include "gestures.h"
#include "hostprocess.h"
#include "hostsundertest.h"

#include "vstgui/lib/cpixelbuffer.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <optional>
#include <string>

namespace kvtest {

class EditorWindowSession
{
public:
	/** Starts the host with --commands and any further options. */
	explicit EditorWindowSession (const HostUnderTest& host, const std::vector<std::string>& options = {});

	HostProcess& process () { return hostProcess; }
	/** Waits for the editor to open; its size and place go to size and screen. */
	bool awaitOpened ();
	/** Asks for the parameter until it has the value, and every edit begun has ended. */
	double awaitSettledEdit (Steinberg::Vst::ParamID id, double expected, size_t fromLine);
	/** What the window shows, or an empty buffer when the host could not say. */
	VSTGUI::PixelBuffer screenshot (const std::string& name);

	VSTGUI::CPoint size;
	ScreenMapping screen;

private:
	std::optional<double> param (Steinberg::Vst::ParamID id);

	const HostUnderTest host;
	HostProcess hostProcess;
};

/** True when the lines from fromLine on bracket every performEdit of the parameter between a
    beginEdit and an endEdit, and every beginEdit is ended. lastValue gets the last performEdit. */
bool editsAreBracketed (const std::vector<std::string>& lines, size_t fromLine, Steinberg::Vst::ParamID id,
                        int& begins, std::optional<double>& lastValue);

/** The pixels whose colour on screen differs from the reference by more than tolerance in a
    channel. */
int countMismatches (const VSTGUI::PixelBuffer& screen, const VSTGUI::PixelBuffer& reference, int tolerance);

/** Writes the reference beside the screenshots, for a look at what the window should have shown;
    returns its path. */
std::string keepReference (const VSTGUI::PixelBuffer& reference, const std::string& name);

} // namespace kvtest
