/*
 * Drives one window host process through text commands and reads its replies. The constructor
 * launches the host, and awaitOpened must succeed first so that size and screen hold the window's
 * size and screen origin. After that, param, awaitSettledEdit and screenshot each send a command
 * and wait for the reply line that matches it. editsAreBracketed checks the host's logged lines
 * for beginEdit, performEdit and endEdit pairing, and countMismatches compares a screenshot with a
 * reference image one channel at a time.
 */
#include "editorwindowsession.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace kvtest {

using namespace VSTGUI;

namespace {

std::vector<std::string> commandLineOf (const HostUnderTest& host, const std::vector<std::string>& options)
{
	std::vector<std::string> line = host.launcher;
	// The launcher's words come first, then the bundle, then the options after --commands;
	// launcher {"run"} with options {"-v"} gives run --bundle B --commands -v.
	line.insert (line.end (), {"--bundle", host.bundle, "--commands"});
	line.insert (line.end (), options.begin (), options.end ());
	return line;
}

// Values travel as %.17g text: what the host printed is the double it had.
constexpr double kSameValue = 1e-9;

} // namespace

EditorWindowSession::EditorWindowSession (const HostUnderTest& host, const std::vector<std::string>& options)
: host (host), hostProcess (commandLineOf (host, options))
{
}

bool EditorWindowSession::awaitOpened ()
{
	const auto line = hostProcess.waitFor ("opened ");
	int width = 0;
	int height = 0;
	// All four numbers must parse; on a missing or short reply the result is false, and size and
	// scale are left as they were.
	if (!line || std::sscanf (line->c_str (), "opened %d %d %d %d", &width, &height, &screen.left, &screen.top) != 4)
		return false;
	screen.scale = host.scale;
	size = CPoint (width, height);
	return true;
}

std::optional<double> EditorWindowSession::param (Steinberg::Vst::ParamID id)
{
	// The trailing space keeps id 1 from matching a reply for id 12.
	const std::string prefix = "param " + std::to_string (id) + " ";
	hostProcess.send ("param " + std::to_string (id));
	const auto line = hostProcess.waitFor (prefix);
	if (!line)
		return std::nullopt;
	return std::stod (line->substr (prefix.size ()));
}

double EditorWindowSession::awaitSettledEdit (Steinberg::Vst::ParamID id, double expected, size_t fromLine)
{
	// The window takes the events in its own time: ask again until they have all arrived.
	const auto giveUp = std::chrono::steady_clock::now () + std::chrono::seconds (30);
	// NaN is returned if the host stops answering before any value arrives.
	double value = NAN;
	while (std::chrono::steady_clock::now () < giveUp)
	{
		const auto answer = param (id);
		if (!answer)
			break;
		value = *answer;
		int begins = 0;
		std::optional<double> last;
		const bool bracketed = editsAreBracketed (hostProcess.lines (), fromLine, id, begins, last);
		// Both must hold: the value matches, and every edit logged since fromLine has ended.
		if (std::abs (value - expected) < kSameValue && bracketed)
			break;
		std::this_thread::sleep_for (std::chrono::milliseconds (100));
	}
	return value;
}

namespace {

std::string imagePath (const std::string& name)
{
	return testing::TempDir () + "kv-window-" + name + ".png";
}

} // namespace

std::string keepReference (const PixelBuffer& reference, const std::string& name)
{
	const std::string path = imagePath (name + "-expected");
	reference.writePNG (path);
	return path;
}

PixelBuffer EditorWindowSession::screenshot (const std::string& name)
{
	const std::string path = imagePath (host.name + "-" + name);
	// Removing the old file ensures that what is read comes from this request.
	std::remove (path.c_str ());
	// The host gets the path with host.pathPrefix in front, while this process reads it without
	// the prefix.
	hostProcess.send ("screenshot " + host.pathPrefix + path);
	if (!hostProcess.waitFor ("screenshot "))
		return {};
	std::ifstream file (path, std::ios::binary);
	const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char> ());
	return PixelBuffer::decodePNG (bytes.data (), bytes.size ());
}

bool editsAreBracketed (const std::vector<std::string>& lines, size_t fromLine, Steinberg::Vst::ParamID id,
                        int& begins, std::optional<double>& lastValue)
{
	const std::string number = std::to_string (id);
	// open counts edits begun but not yet ended, and begins counts every beginEdit; lines for
	// other parameters are skipped.
	int open = 0;
	begins = 0;
	for (size_t i = fromLine; i < lines.size (); ++i)
	{
		std::istringstream words (lines[i]);
		std::string call;
		std::string target;
		words >> call >> target;
		if (target != number)
			continue;
		if (call == "beginEdit")
		{
			++open;
			++begins;
		}
		else if (call == "performEdit")
		{
			if (open == 0)
				return false;
			double value = 0.;
			words >> value;
			lastValue = value;
		}
		else if (call == "endEdit")
		{
			if (open == 0)
				return false;
			--open;
		}
	}
	// No begin at all gives false; for example, beginEdit, performEdit 0.5, endEdit gives true
	// with begins 1 and lastValue 0.5.
	return open == 0 && begins > 0;
}

int countMismatches (const PixelBuffer& screen, const PixelBuffer& reference, int tolerance)
{
	int count = 0;
	for (int y = 0; y < reference.getHeight (); ++y)
	{
		for (int x = 0; x < reference.getWidth (); ++x)
		{
			// Clamping makes a smaller screenshot compare its edge pixels against the rest of the
			// reference.
			const uint32_t a = screen.getPixel (std::min (screen.getWidth () - 1, x), std::min (screen.getHeight () - 1, y));
			const uint32_t b = reference.getPixel (x, y);
			// Only the low three bytes are compared, so the top byte is ignored; a pixel counts
			// once however many channels differ.
			for (int shift = 0; shift < 24; shift += 8)
			{
				if (std::abs (int ((a >> shift) & 0xFF) - int ((b >> shift) & 0xFF)) > tolerance)
				{
					++count;
					break;
				}
			}
		}
	}
	return count;
}

} // namespace kvtest
