// The plug-in's editor rendered headless in this process, from a controller that follows a
// fresh processor: what a window must show, where its controls lie, and what a gesture does to
// a parameter.
#pragma once

#include "controller/plugcontroller.h"
#include "editor/kvanalyzerdisplay.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "pluginterfaces/base/smartpointer.h"

#include <string>
#include <vector>

namespace kv {
class PlugProcessor;
}

namespace kvtest {

class ReferenceEditor
{
public:
	/** Reads the description from the given Resources folder. The controller has an analyzer
	    ring (with nothing in it) as from a connected processor and a processor to send listen
	    requests to, unless connected is false. */
	explicit ReferenceEditor (const char* resourceFolder, bool connected = true);
	~ReferenceEditor ();

	bool isOpen () const { return editor != nullptr; }
	VSTGUI::CFrame& frame () const { return *editor->getFrame (); }
	/** The centre of the knob that edits the parameter, in frame coordinates. */
	VSTGUI::CPoint knobCentre (Steinberg::Vst::ParamID id) const;
	/** The centre of a band's handle on the response display, in frame coordinates. */
	VSTGUI::CPoint handleCentre (int band) const;
	/** The centre of a band's listen button, in frame coordinates. */
	VSTGUI::CPoint listenButtonCentre (int band) const;
	/** The centre of the parameter's value box, which takes typed values. */
	VSTGUI::CPoint valueBoxCentre (Steinberg::Vst::ParamID id) const;
	/** The zoom control's area in frame coordinates (empty when the editor shows none). */
	VSTGUI::CRect zoomSelectorArea () const;
	/** Zooms as a host's content scale or the zoom control does: the frame draws at the
	    factor and the control shows it. */
	void zoom (double factor) { editor->setZoomFactor (factor); }
	/** Applies a typed value as the editor does; false when the editor refuses it. */
	bool typeValue (Steinberg::Vst::ParamID id, const std::string& text) { return editor->enterValueText (id, text); }
	/** The response display's plot in frame coordinates, and the x of a frequency in it. */
	VSTGUI::CRect plotRect () const;
	double plotX (double hz) const;
	/** What the display says next to its analyzer switch. */
	std::string analyzerNote () const;
	double param (Steinberg::Vst::ParamID id) const { return controller->getParamNormalized (id); }
	/** Sets a parameter from "Title=Value" as the window host's --set option does. */
	bool set (const std::string& assignment);
	/** The frame's pixels after every pending redraw. */
	const VSTGUI::PixelBuffer& render ();

private:
	template <typename Control>
	VSTGUI::CPoint centreOf (Steinberg::Vst::ParamID id) const;

	kv::KvAnalyzerDisplay* findDisplay () const;

	std::shared_ptr<kv::AnalysisRing> ring;
	Steinberg::IPtr<kv::PlugProcessor> processor;
	Steinberg::IPtr<kv::PlugController> controller;
	Steinberg::IPtr<Steinberg::IPlugView> view;
	VSTGUI::VST3Editor* editor {nullptr};
};

} // namespace kvtest
