// The Match panel (the description's custom view "MatchPanel"): a "Match" switch over the
// display that opens a small drawer. "Learn reference" and "Learn source" average the plug-in's
// input (what reaches the bands, not what they make of it) while the host plays, each press
// starting its side again (running time and input meter beside them), "Match" fits the bands
// on the controller's worker and applies the fit as one gesture when the editor's timer collects
// it, "Clear" forgets both. While open, the display beneath draws the learned spectra and the
// fitted curve. Closed by default; the learning itself lives in the controller's session.
#pragma once

#include "controller/tonematchsession.h"
#include "editor/responseaxes.h"

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/cview.h"

#include <array>
#include <string>
#include <vector>

namespace kv {

class PlugController;
class KvAnalyzerDisplay;

class KvMatchPanel : public VSTGUI::CView
{
public:
	enum class Part
	{
		toggle,
		learnReference,
		learnSource,
		match,
		clear
	};
	/** What each part says, in Part's order, and the legend's word for the fitted curve. */
	static constexpr std::array<const char*, 5> kPartTitles {"Match", "Learn reference", "Learn source", "Match", "Clear"};
	static constexpr const char* kFitLegend = "fit";

	struct Style
	{
		VSTGUI::CColor background {38, 42, 49, 240};
		VSTGUI::CColor frame {58, 64, 74, 255};
		VSTGUI::CColor text {221, 225, 230, 255};
		VSTGUI::CColor dim {139, 147, 158, 255};
		VSTGUI::CColor on {86, 140, 200, 220};
		VSTGUI::CColor off {58, 64, 74, 255};
		VSTGUI::CColor well {21, 23, 27, 255};
		VSTGUI::CColor reference {240, 169, 59, 255};
		VSTGUI::CColor source {120, 200, 255, 255};
		VSTGUI::CColor fit {255, 236, 140, 255};
		VSTGUI::CFontDesc font {VSTGUI::CFontDesc::kDefaultFontName, 10.};
	};

	/** The switch alone (closed) and with the drawer (open), in view units. */
	static constexpr VSTGUI::CCoord kToggleWidth = 60.;
	static constexpr VSTGUI::CCoord kToggleHeight = 15.;
	static constexpr VSTGUI::CCoord kOpenWidth = 262.;
	static constexpr VSTGUI::CCoord kOpenHeight = 134.;

	KvMatchPanel (const VSTGUI::CRect& size, PlugController& controller, const Style& style);

	bool isOpen () const { return open; }
	void setOpen (bool state);
	/** A part's rectangle in the view's parent coordinates (empty while the drawer is closed,
	    except for the switch). */
	VSTGUI::CRect partRect (Part part) const;
	/** Whether a part takes clicks now (Match only with both sides learned, nothing without an
	    analyzer). */
	bool isEnabled (Part part) const;
	/** The drawer's status line: why it cannot learn, what it is doing, the last fit's result
	    while its settings still play, or the next step. */
	std::string statusText () const;
	/** The last fit while the settings it applied still stand (an undo or an edit takes them
	    back: then the fit no longer describes what plays), else null. */
	const MatchResult* standingFit () const;
	/** The running time shown for a side, e.g. "12.3 s". */
	std::string timeText (ToneMatchSession::Side side) const;

	/** Draws the learned spectra and the fitted curve over the plot (the display calls it). */
	void drawOverlay (VSTGUI::CDrawContext& context, const ResponseAxes& axes);

	//--- CView
	bool attached (VSTGUI::CView* parent) override;
	bool removed (VSTGUI::CView* parent) override;
	void draw (VSTGUI::CDrawContext* context) override;
	/** The session's round on the window's timer: learning, and collecting a finished fit. */
	void onIdle () override;
	/** The display's handles lie above the panel: presses, drags, hovers and wheel notches on
	    one go to the display, the rest to the panel's parts. */
	VSTGUI::CMouseEventResult onMouseDown (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseMoved (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseUp (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseCancel () override;
	VSTGUI::CMouseEventResult onMouseExited (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	bool onWheel (const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;

protected:
	~KvMatchPanel () noexcept override;

private:
	ToneMatchSession& session () const;
	/** Whether a handle of the display lies under the point (parent coordinates). */
	bool handleAt (const VSTGUI::CPoint& where) const;
	void press (Part part);
	void toggleLearning (ToneMatchSession::Side side);
	/** The display this panel lies over draws the overlay while the panel is open. */
	void updateOverlay ();
	void drawButton (VSTGUI::CDrawContext& context, Part part, bool lit, const VSTGUI::CColor* swatch);
	void drawSideRow (VSTGUI::CDrawContext& context, ToneMatchSession::Side side);
	void drawSpectrum (VSTGUI::CDrawContext& context, const ResponseAxes& axes, ToneMatchSession::Side side);

	PlugController& controller;
	Style style;
	bool open = false;
	KvAnalyzerDisplay* display = nullptr;  // remembered while attached
	std::vector<double> columnHz;
	std::vector<float> columnDb;
	bool forwarding = false;  // a press on a handle went to the display; its drag follows
	std::string drawnStatus;  // the status line as last drawn, so that an undo's change shows
};

} // namespace kv
