// The Output column's level meters (the description's custom view "LevelMeters"): the "Match
// level" button under Level, the input's and the output's peak bar, peak-hold mark and RMS bar
// in dBFS from -60 to +6, a clip light per side that a click on its meter clears, and the two
// sides' recent loudness in LUFS.
// It reads the controller's LevelWatch on the frame's idle ticks and, at the analyzer's pace (at
// most 30 times a second, never while the window is hidden), redraws when a bar, a mark, a light
// or a figure it shows moved.
#pragma once

#include "controller/levelwatch.h"
#include "editor/analyzerpacing.h"
#include "editor/kvpresetbar.h"

#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cviewcontainer.h"

#include <functional>
#include <string>

namespace VSTGUI {
class CTextButton;
} // namespace VSTGUI

namespace kv {

class PlugController;

class KvLevelMeters : public VSTGUI::CViewContainer, public VSTGUI::IControlListener
{
public:
	static constexpr double kHighestDb = 6.0;
	static constexpr double kLowestDb = -60.0;
	/** The button's title, the sides' names (LevelWatch::Side's order) and the read-out's caption. */
	static constexpr const char* kMatchTitle = "Match level";
	static constexpr const char* kSideNames[2] = {"In", "Out"};
	static constexpr const char* kLoudnessCaption = "Loudness, LUFS";

	/** In the preset bar's colours and fonts (font: the button's; smallFont: the scale's and the
	    figures'), over the background colour of the column it stands in. */
	KvLevelMeters (const VSTGUI::CRect& size, PlugController& controller, const KvPresetBar::Style& style,
	               const VSTGUI::CColor& background);

	/** What the meters show, as drawn: bar ends and marks in whole pixels from the bar's left
	    edge, the lights, and the read-out's texts. */
	struct Shown
	{
		int peak[2] = {0, 0};
		int hold[2] = {0, 0};
		int rms[2] = {0, 0};
		bool clipped[2] = {false, false};
		std::string loudness[2];
		bool settling[2] {};

		bool operator== (const Shown& other) const;
		bool operator!= (const Shown& other) const { return !(*this == other); }
	};
	const Shown& getShown () const { return shown; }
	/** A side's clip light and the "Match level" button, in the view's parent coordinates. */
	VSTGUI::CRect clipLightRect (LevelWatch::Side side) const;
	VSTGUI::CRect matchButtonRect () const;
	/** The pacing's clock in seconds (a steady clock unless set): tests that play audio faster
	    than real time pass the time of the audio played. */
	void setPacingClock (std::function<double ()> seconds) { clock = std::move (seconds); }
	/** The bar's pixels for a level (clamped to the scale). */
	static int barPixels (double db, double barWidth);

	//--- CView
	bool attached (VSTGUI::CView* parent) override;
	bool removed (VSTGUI::CView* parent) override;
	void onIdle () override;
	VSTGUI::CMouseEventResult onMouseDown (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	void drawBackgroundRect (VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
	bool drawsOpaque () const override { return background.alpha == 255; }
	void setViewSize (const VSTGUI::CRect& newSize, bool doInvalid = true) override;

	//--- IControlListener
	void valueChanged (VSTGUI::CControl* control) override;

protected:
	~KvLevelMeters () noexcept override;
	void beforeDelete () override;

private:
	VSTGUI::CRect rowRect (LevelWatch::Side side) const;
	VSTGUI::CRect barRect (LevelWatch::Side side) const;
	Shown read () const;
	void layout ();

	PlugController& controller;
	LevelWatch& watch;
	KvPresetBar::Style style;
	VSTGUI::CColor background;
	AnalyzerPacing pacing;
	std::function<double ()> clock {AnalyzerPacing::steadySeconds};
	VSTGUI::CTextButton* matchButton = nullptr;
	Shown shown;
};

} // namespace kv
