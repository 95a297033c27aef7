// The response display with the live spectrum behind its curve: the processor's output as a
// filled area and its input as a thin line, 1/6-octave smoothed and tilted (pink noise reads
// flat at the default tilt), on an analyzer scale of its own (labelled at the right edge). A
// switch in the display's corner shows or hides it (an editor setting, on for every new editor);
// beside it a menu sets the analyzer's choices (speed, resolution, tilt, which sides it shows;
// kept per user in the editor's settings file) and Freeze holds the picture until pressed again.
// It reads the analyzer on the frame's timer and, as AnalyzerPacing allows, takes the levels of
// the newest analysis for its pixel columns and redraws the plot; a draw shows the levels last
// taken.
#pragma once

#include "analyzer/analyzerfeed.h"
#include "editor/analyzerchoices.h"
#include "editor/analyzerpacing.h"
#include "editor/kvresponsedisplay.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/plugin-bindings/editormenu.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class KvAnalyzerDisplay : public KvResponseDisplay
{
public:
	/** The analyzer scale, in dBFS (tilted), top to bottom of the plot. */
	static constexpr double kHighestDb = 0.0;
	static constexpr double kLowestDb = -90.0;
	/** The texts of the corner's row: the show/hide switch, the button that opens the choices'
	    menu, Freeze, and the legend's words for the filled output and the input's line. */
	static constexpr const char* kSwitchTitle = "Analyzer";
	static constexpr const char* kChoicesTitle = "\u25BE";
	static constexpr const char* kFreezeTitle = "Freeze";
	static constexpr const char* kOutputLegend = "output";
	static constexpr const char* kInputLegend = "input";

	/** The analyzer's choices come from the settings file at settingsPath (empty: the defaults,
	    nothing saved) and go to the feed. */
	KvAnalyzerDisplay (const VSTGUI::CRect& size, PlugController& controller,
	                   const ResponseDisplayStyle& style, std::shared_ptr<AnalyzerFeed> feed,
	                   std::string settingsPath = {});

	bool isAnalyzerShown () const { return shown; }
	void setAnalyzerShown (bool state);
	/** Whether the processor's ring arrived; without it the display says so. */
	bool isAnalyzerAvailable () const { return feed && feed->isAvailable (); }
	/** What the corner next to the switch says: the legend, or that there is no analyzer. */
	std::string analyzerNote () const;
	/** The show/hide switch, in the view's parent coordinates. */
	VSTGUI::CRect switchRect ();
	/** The button that opens the choices' menu and the Freeze switch beside it, in the view's
	    parent coordinates; empty while the spectrum is hidden or unavailable. */
	VSTGUI::CRect choicesButtonRect ();
	VSTGUI::CRect freezeRect ();

	const AnalyzerChoices& analyzerChoices () const { return choices; }
	/** Applies the choices to the analysis and the drawing and saves them in the settings file. */
	void setAnalyzerChoices (const AnalyzerChoices& newChoices);
	bool isFrozen () const { return feed && feed->isFrozen (); }
	void setFrozen (bool state);
	/** Makes the menu the choices are listed in (the editor's look); a plain one without. */
	void setMenuMaker (VSTGUI::EditorMenu::MenuMaker maker) { menuMaker = std::move (maker); }
	/** Lists the choices below their button; false when nothing could be shown. */
	bool openChoicesMenu ();
	/** The analyzer level drawn at a column of the axes, in dBFS (tilted). */
	float outputLevelAt (int column) const;
	/** Where a level of the analyzer scale lies on the plot (clamped to the scale). */
	static double yForLevel (const ResponseAxes& axes, double db);
	/** Something drawn over the curve within the plot while set (null: nothing), e.g. the
	    match panel's spectra and fit. */
	void setOverlay (Layer layer);
	/** An area over the plot, in the parent's coordinates, that the handles' labels stay clear
	    of (a sibling view such as the match panel's switch or open drawer); empty for none.
	    When it hides handles (the open drawer), those under it get no label. */
	void setLabelKeepOut (const VSTGUI::CRect& area, bool hidesHandles = false);
	/** The pacing's clock in seconds (a steady clock unless set): tests that play audio faster
	    than real time pass the time of the audio played. */
	void setPacingClock (std::function<double ()> seconds);

	//--- CView
	/** Reads the analyzer on the window's redraw timer; takes a new frame when the pacing allows. */
	void onIdle () override;
	bool attached (VSTGUI::CView* parent) override;
	bool removed (VSTGUI::CView* parent) override;
	VSTGUI::CMouseEventResult onMouseDown (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

protected:
	~KvAnalyzerDisplay () noexcept override;
	std::vector<VSTGUI::CRect> labelKeepOut (VSTGUI::CDrawContext& context) override;
	VSTGUI::CRect unlabelledArea () const override;
	/** The overlay, then the analyzer's scale, switch and legend. */
	void drawOverCurve (VSTGUI::CDrawContext& context) override;

private:
	/** Counts this display in as a reader while it is attached and shows the spectrum. */
	void updateViewing ();
	void drawSpectrum (VSTGUI::CDrawContext& context, const ResponseAxes& axes);
	/** The analyzer's levels at the pixel columns, into the two arrays. */
	void readLevels (std::vector<float>& input, std::vector<float>& output) const;
	/** Takes the newest analysis's levels when the pacing allows and they show a change, and
	    marks where the spectrum moved for redrawing. */
	void takeFrame ();
	/** Marks the rows of the plot where the next levels draw other pixels than the taken ones. */
	void invalidMovedSpectrum ();
	/** The input line's extent in a column (from 1): top and bottom, equal where nothing is drawn. */
	static std::pair<VSTGUI::CCoord, VSTGUI::CCoord> inputLineSpan (const ResponseAxes& axes,
	                                                                const std::vector<float>& levels, size_t column);
	struct PlacedText
	{
		std::string text;
		VSTGUI::CRect rect;
	};
	/** Where the note after the switch and the legend stands. */
	VSTGUI::CRect noteRect ();
	/** The analyzer scale's texts at the plot's right edge, when the spectrum shows. */
	std::vector<PlacedText> scaleTexts ();
	void drawScaleAndSwitch (VSTGUI::CDrawContext& context);
	/** Whether the choices' button and Freeze show: with the spectrum, when there is one. */
	bool showsControls () const { return shown && isAnalyzerAvailable (); }
	/** The menu's entries: each choice's heading and options, the one in force checked. */
	std::vector<VSTGUI::ParameterMenuItem> choicesMenuItems ();
	/** Lets go of the menu's list (the frame owns it too) and tells the menu it is gone. */
	void releaseMenuList ();

	std::shared_ptr<AnalyzerFeed> feed;
	std::string settingsPath;
	AnalyzerChoices choices;
	VSTGUI::EditorMenu menu;
	VSTGUI::EditorMenu::MenuMaker menuMaker;
	VSTGUI::COptionMenu* menuList = nullptr;  // the menu's list, remembered while known
	bool shown = true;
	bool viewing = false;
	Layer overlay;
	VSTGUI::CRect siblingKeepOut;
	bool siblingHidesHandles = false;
	AnalyzerPacing pacing;
	std::function<double ()> clock;
	bool newAnalysis = false;  // an analysis ran since the levels were last looked at
	// Per pixel column of the last draw: the frequency and the levels taken (drawn until the next
	// frame is taken, by partial and whole redraws alike).
	ResponseAxes drawnAxes;
	double firstPixelX = 0.0;  // the first column's left edge, in units
	double pixelWidth = 1.0;   // in units
	std::vector<double> columnHz;
	std::vector<float> inputDb;
	std::vector<float> outputDb;
	std::vector<float> nextInputDb;
	std::vector<float> nextOutputDb;
};

} // namespace kv
