// Shared helpers of the toolkit tests: the fixture folder, pixel probes and event shorthands.
#pragma once

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguieditorinterface.h"
#include "vstgui/lib/vstguiinit.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace kvtest {

/** Points the toolkit's resource folder at the fixtures (with the font) for one test. */
class FixtureResources
{
public:
	FixtureResources () : previous (VSTGUI::getPlatformFactory ().getResourceBasePath ())
	{
		VSTGUI::getPlatformFactory ().setResourceBasePath (KV_TOOLKIT_RESOURCES);
	}
	~FixtureResources () { VSTGUI::getPlatformFactory ().setResourceBasePath (previous); }

private:
	std::string previous;
};

inline std::string renderPath (const std::string& name)
{
	return std::string (KV_TOOLKIT_RENDERS) + name;
}

/** An editor whose knob mode a test chooses. */
struct KnobModeEditor : VSTGUI::VSTGUIEditorInterface
{
	int32_t mode {VSTGUI::kCircularMode};
	int32_t getKnobMode () const override { return mode; }
};

inline int channelDistance (uint32_t a, uint32_t b)
{
	int largest = 0;
	for (int shift = 0; shift < 32; shift += 8)
		largest = std::max (largest, std::abs (int ((a >> shift) & 0xFF) - int ((b >> shift) & 0xFF)));
	return largest;
}

/** Counts the pixels of a rectangle that differ between two buffers of the same size. */
inline int countDifferences (const VSTGUI::PixelBuffer& a, const VSTGUI::PixelBuffer& b, int left, int top,
                             int right, int bottom)
{
	int count = 0;
	for (int y = top; y < bottom; ++y)
		for (int x = left; x < right; ++x)
			if (a.getPixel (x, y) != b.getPixel (x, y))
				++count;
	return count;
}

inline VSTGUI::CMouseEventResult mouseDown (VSTGUI::CFrame& frame, VSTGUI::CPoint where, int32_t buttons = VSTGUI::kLButton)
{
	return frame.onMouseDown (where, VSTGUI::CButtonState (buttons));
}

inline VSTGUI::CMouseEventResult mouseMove (VSTGUI::CFrame& frame, VSTGUI::CPoint where, int32_t buttons = VSTGUI::kLButton)
{
	return frame.onMouseMoved (where, VSTGUI::CButtonState (buttons));
}

inline VSTGUI::CMouseEventResult mouseUp (VSTGUI::CFrame& frame, VSTGUI::CPoint where, int32_t buttons = VSTGUI::kLButton)
{
	return frame.onMouseUp (where, VSTGUI::CButtonState (buttons));
}

} // namespace kvtest
