// The response display: the equaliser's total curve, each playing band's contribution and a
// handle per band, as the processor designs them at its sample rate (the engine computes every
// value); dragging, wheeling and clicking a handle edits the band's parameters through the
// controller, bracketed as the knobs do.
#pragma once

#include "editor/changelistener.h"
#include "editor/handlelabels.h"
#include "editor/responseaxes.h"
#include "engine/eqengine.h"

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/cview.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class PlugController;

/** Colours and fonts of the display; the band colours are those of the band columns. */
struct ResponseDisplayStyle
{
	VSTGUI::CColor background {21, 23, 27, 255};
	VSTGUI::CColor grid {58, 64, 74, 255};
	VSTGUI::CColor label {139, 147, 158, 255};
	VSTGUI::CColor curve {221, 225, 230, 255};
	VSTGUI::CColor readoutBack {38, 42, 49, 255};
	VSTGUI::CColor bands[kNumBands];
	VSTGUI::CFontDesc labelFont {VSTGUI::CFontDesc::kDefaultFontName, 10.};
	VSTGUI::CFontDesc handleFont {VSTGUI::CFontDesc::kDefaultFontName, 10., VSTGUI::kBoldFace};
};

class KvResponseDisplay : public VSTGUI::CView
{
public:
	static constexpr int kNoBand = -1;
	static constexpr const char* kBandNames[kNumBands] = {"LF", "MF1", "MF2", "MF3", "MF4", "HF"};
	/** Shift divides a drag's movement by this. */
	static constexpr double kFineDragDivisor = 10.0;
	static constexpr double kHandleRadius = 7.0;
	/** A press this close to a handle's centre grabs it. */
	static constexpr double kGrabRadius = 11.0;
	static constexpr double kHandleLabelHeight = 14.0;

	/** A handle's menu entries after the parameter's: the band's switch ("Switch MF2 off" while
	    it is on) and listening ("Listen to MF2", "Stop listening to MF2" while it is heard). */
	static std::string switchMenuEntry (int band, bool on);
	static std::string listenMenuEntry (int band, bool heard);

	KvResponseDisplay (const VSTGUI::CRect& size, PlugController& controller,
	                   const ResponseDisplayStyle& style = {});

	//--- what is shown
	/** The plot's axes in the view's parent coordinates (the coordinates of its size and of mouse
	    points), at the processor's sample rate. */
	const ResponseAxes& getAxes ();
	/** The sample rate the curves are computed at: the controller's processor rate. */
	double getSampleRate ();
	/** Recomputes the curves when a parameter, the rate or the size changed since the last call;
	    returns whether it computed anything. Drawing calls it; it does nothing when nothing
	    changed. */
	bool refreshCurves ();
	/** The drawn total curve in dB, one value per column of the axes (flat under Bypass). */
	const std::vector<double>& getShownCurve ();
	/** A band's contribution in dB per column; all 0 when the band does not play. */
	const std::vector<double>& getBandCurve (int band);
	/** The centre of a band's handle: its frequency and range-scaled gain, within the plot. */
	VSTGUI::CPoint handleCentre (int band);
	/** The handles' name labels as the last draw placed them (handle indices are bands). */
	const std::vector<HandleLabel>& getHandleLabels () const { return shownLabels; }
	/** The hover or drag read-out as the last draw placed it; empty while none shows. */
	const VSTGUI::CRect& getReadoutBox () const { return readoutBox; }
	/** The drawn total curve as points left to right, in parent coordinates. */
	std::vector<VSTGUI::CPoint> curvePoints () const;
	/** Draws again the handles and the read-out that reach into the area, for a view over the
	    plot that keeps them in sight and in reach (the Match drawer draws them over itself). */
	void drawMarksWithin (VSTGUI::CDrawContext& context, const VSTGUI::CRect& area);

	//--- what lies under a point (parent coordinates)
	/** The band whose handle is nearest within the grab radius, or kNoBand. */
	int bandAt (const VSTGUI::CPoint& where);
	/** The parameter a click on the point addresses: the Gain of the band under it. */
	bool parameterAt (const VSTGUI::CPoint& where, Steinberg::Vst::ParamID& id);
	/** Opens the editor's context menu for the parameter under the point (the host's menu with
	    the editor's items, or the text field); false when no handle lies there. */
	bool openContextMenuAt (const VSTGUI::CPoint& where);

	//--- positions to normalized values, through the parameters' own mappings and ranges
	/** The band's normalized frequency for a horizontal position. */
	double frequencyValueAt (int band, double x);
	/** The band's normalized gain whose range-scaled value lies at a vertical position; the
	    present gain when Range is 0 (no position belongs to another gain then). */
	double gainValueAt (int band, double y);

	/** Something drawn over the grid and behind the band fills and the curve, e.g. a spectrum. */
	using Layer = std::function<void (VSTGUI::CDrawContext&, const ResponseAxes&)>;
	void setBehindCurveLayer (Layer layer);

	//--- CView
	void draw (VSTGUI::CDrawContext* context) override;
	/** The background fills the whole view before anything else is drawn. */
	bool drawsOpaque () const override { return style.background.alpha == 255; }
	void setViewSize (const VSTGUI::CRect& newSize, bool doInvalid = true) override;
	VSTGUI::CMouseEventResult onMouseDown (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseMoved (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseUp (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseCancel () override;
	VSTGUI::CMouseEventResult onMouseExited (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	bool onWheel (const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;

protected:
	~KvResponseDisplay () noexcept override;
	/** Areas of the plot that the handles' labels stay out of: what a subclass writes over it.
	    It may change the context's font. */
	virtual std::vector<VSTGUI::CRect> labelKeepOut (VSTGUI::CDrawContext& context);
	/** An area over the plot whose handles get no name label (a panel covers them). */
	virtual VSTGUI::CRect unlabelledArea () const;
	/** What a subclass draws over the curve and under the handles, names and read-out. */
	virtual void drawOverCurve (VSTGUI::CDrawContext& context);
	/** The handles' squares and the read-out's box as placed for this draw: what a subclass's
	    texts over the plot give way to. */
	std::vector<VSTGUI::CRect> markAreas ();
private:
	// Room around the plot for the axis labels, in view units.
	static constexpr VSTGUI::CCoord kLabelColumn = 30.;
	static constexpr VSTGUI::CCoord kLabelRow = 17.;
	static constexpr VSTGUI::CCoord kPlotPad = 9.;

	static bool hasQ (int band) { return band != kLowShelfBand && band != kHighShelfBand; }

	void somethingChanged ();
	void computeBandCurve (int band);
	void drawGrid (VSTGUI::CDrawContext& context);
	/** The grid as drawGrid draws it, copied from a layer drawn once for the present scale, size
	    and axes; drawn directly where the view does not lie on whole pixels. */
	void drawStaticLayer (VSTGUI::CDrawContext& context);
	void drawBandFills (VSTGUI::CDrawContext& context);
	void drawCurve (VSTGUI::CDrawContext& context);
	/** Places the read-out and the handles' names for this draw. */
	void placeMarks (VSTGUI::CDrawContext& context);
	void drawHandle (VSTGUI::CDrawContext& context, int band);
	void drawHandleNames (VSTGUI::CDrawContext& context);
	VSTGUI::CColor handleColour (int band) const;
	void drawReadout (VSTGUI::CDrawContext& context);
	std::string valueText (Steinberg::Vst::ParamID id);
	void setHoverBand (int band);

	void performEdit (Steinberg::Vst::ParamID id, double normalized);
	void editOnce (Steinberg::Vst::ParamID id, double normalized);
	void dragTo (const VSTGUI::CPoint& where, bool fine);
	void endDrag ();

	PlugController& controller;
	ResponseDisplayStyle style;
	Steinberg::IPtr<ChangeListener> listener;
	// The parameters listened to, held so that the display leaves exactly these even after the
	// controller has ended (and dropped its parameters) while the editor was still open.
	std::vector<Steinberg::IPtr<Steinberg::FObject>> watchedParameters;
	Layer behindCurve;

	// Computed state: the engine designs the bands exactly as the processor does.
	EqEngine engine;
	ResponseAxes axes;
	double sampleRate = 0.0;
	bool stale = true;       // a parameter, the rate or the size changed since the last refresh
	bool bypassed = false;
	bool bandPlays[kNumBands] = {};
	BiquadCoefficients curveCoefficients[kNumBands] = {};  // what each band curve was computed from
	bool curveValid[kNumBands] = {};
	std::vector<double> columnHz;
	std::vector<double> bandDb[kNumBands];
	std::vector<double> totalDb;
	std::vector<double> shownDb;
	std::vector<HandleLabel> shownLabels;
	// The background, grid and axis labels at the last draw's scale and position.
	VSTGUI::PixelBuffer staticLayer;
	std::vector<double> staticLayerKey;
	VSTGUI::CRect readoutBox;
	std::string readoutText;
	/** What the last placement of the read-out and the labels was made from: a draw with the
	    same (a new spectrum frame) keeps where they went. */
	struct MarkPlacementInputs
	{
		double scale = 0.0;
		std::vector<VSTGUI::CRect> keepOut;
		std::vector<VSTGUI::CPoint> curve;
		std::vector<VSTGUI::CPoint> centres;
		VSTGUI::CRect plot;
		VSTGUI::CRect hidden;
		int readoutBand = -1;
		std::string readoutText;
		bool operator== (const MarkPlacementInputs& other) const
		{
			return scale == other.scale && keepOut == other.keepOut && curve == other.curve &&
			       centres == other.centres && plot == other.plot && hidden == other.hidden &&
			       readoutBand == other.readoutBand && readoutText == other.readoutText;
		}
	};
	MarkPlacementInputs placedFrom;

	// Mouse state.
	int hoverBand = kNoBand;
	int dragBand = kNoBand;
	VSTGUI::CPoint dragStart;   // the dragged handle's centre at the press
	VSTGUI::CPoint dragPoint;   // where the dragged handle would be, following the pointer
	double dragStartFrequency = 0.0;
	double dragStartGain = 0.0;
	VSTGUI::CPoint lastMouse;
	bool dragListens = false;   // the drag holds the band heard on its own (middle button)
};

} // namespace kv
