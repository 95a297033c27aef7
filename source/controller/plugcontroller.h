// The edit controller: the parameters the host and the editor see, following the processor's
// saved state. It keeps no state of its own beyond its parameter objects.
#pragma once

#include "analyzer/analyzerfeed.h"
#include "controller/tonematchsession.h"
#include "engine/bandlistener.h"
#include "engine/plugparams.h"

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

using namespace Steinberg;

template <typename TController>
class PlugAboutController;

class PlugController : public Vst::EditController, public VSTGUI::VST3EditorDelegate
{
public:
	static FUnknown* createInstance (void* context);

	/** Registers the parameter set once; a repeated call succeeds and registers nothing. */
	tresult PLUGIN_API initialize (FUnknown* context) override;

	/** Takes the parameter values from the processor's state stream, all or nothing, and then
	    asks the host to read every value again (kParamValuesChanged). */
	tresult PLUGIN_API setComponentState (IBStream* state) override;

	/** kResultFalse for an index outside the registered parameters (the SDK container would
	    throw out of the host call). */
	tresult PLUGIN_API getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info) override;

	/** Reads typed values as people type them for the units ("2.5k", "-3 dB", "50 %", "On"),
	    clamped to the range; refuses any other text and numbers that are not finite. */
	tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* string,
	                                          Vst::ParamValue& valueNormalized) override;

	/** Takes the processor's sample rate and analyzer ring from its messages; others go to the
	    base. A new rate is announced to the controller's dependents (the open response displays)
	    as kChanged. */
	tresult PLUGIN_API notify (Vst::IMessage* message) override;

	/** The tone match stops learning and its worker is joined before the base ends. */
	tresult PLUGIN_API terminate () override;

	/** Listening ends with the connection. */
	tresult PLUGIN_API disconnect (Vst::IConnectionPoint* other) override;

	/** Asks the processor to play only a band's region (kNoListenBand: the equaliser again)
	    and tells the dependents (kChanged) when the heard band changes. False, and nothing
	    heard, where no processor is connected. */
	bool listenTo (int band);
	/** The band the processor was last asked to play on its own, kNoListenBand for none. */
	int getListenedBand () const { return listenedBand; }
	/** True while a processor is connected to hear listen requests. */
	bool canListen () const { return getPeer () != nullptr; }

	/** A note the editors' hint lines show in place of their hint while it is set (empty: the
	    hint). Open editors follow it through the dependents (kChanged). */
	void setEditorNote (const std::string& note);
	const std::string& getEditorNote () const { return editorNote; }

	/** The rate the processor designs its bands at, as it last announced it; 48000 Hz until
	    an announcement arrives (and where the host never connects the two). */
	double getProcessorSampleRate () const { return processorSampleRate; }
	static constexpr double kDefaultDisplayRate = 48000.0;

	/** The analyzer's reading side; it has a ring once the processor in this process announced
	    one. Displays share it and keep it as long as they need it. */
	const std::shared_ptr<AnalyzerFeed>& getAnalyzerFeed () const { return analyzerFeed; }

	/** The editor's tone match: what it learned survives the editor; its fit runs on a worker
	    of its own. */
	ToneMatchSession& getToneMatch () { return toneMatch; }

	/** Sets every parameter to the record's value as one user gesture: begin, perform and end
	    edits for each parameter whose value changes, nothing for the others. */
	void applyGesture (const PlugParams& target);

	/** The parameters' normalized values as the record the processor plays from; the shelves'
	    Q, which no parameter drives, keeps its start value. */
	PlugParams normalizedRecord ();

	//--- editor
	/** The editor for the view name "editor"; switches knobs to linear mode. On Linux the
	    editor starts at the user's saved zoom, else at the one Xft.dpi suggests. */
	IPlugView* PLUGIN_API createView (FIDString name) override;
	/** A closing editor ends listening (nobody is left holding the gesture) and learning; a fit
	    it started is not applied when it finishes. */
	void willClose (VSTGUI::VST3Editor* editor) override;
	/** The response display with the analyzer behind its curve (KvAnalyzerDisplay) for the
	    custom view name "AnalyzerDisplay", a band's listen button (KvListenButton) for
	    "ListenButton" with the attribute "listen-band", the Match panel (KvMatchPanel) for
	    "MatchPanel". */
	VSTGUI::CView* createCustomView (VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
	                                 const VSTGUI::IUIDescription* description,
	                                 VSTGUI::VST3Editor* editor) override;
	/** The parameter under a point of the editor for the host (IParameterFinder): a curve
	    handle's Gain; the editor finds its bound controls itself. */
	bool findParameter (const VSTGUI::CPoint& pos, Vst::ParamID& paramID,
	                    VSTGUI::VST3Editor* editor) override;
	/** Gives each knob the wheel step of its parameter. */
	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor* editor) override;
	/** An about controller for the "AboutController" part of the description, a zoom
	    controller for "ZoomController". */
	VSTGUI::IController* createSubController (VSTGUI::UTF8StringPtr name,
	                                          const VSTGUI::IUIDescription* description,
	                                          VSTGUI::VST3Editor* editor) override;

	using AboutControllers = std::vector<PlugAboutController<PlugController>*>;
	/** The live about controllers of the open editors, in creation order (not owned). */
	AboutControllers& getAboutControllers () { return aboutControllers; }

private:
	AboutControllers aboutControllers;
	double processorSampleRate = kDefaultDisplayRate;
	int listenedBand = kNoListenBand;
	std::string editorNote;
	std::shared_ptr<AnalyzerFeed> analyzerFeed = std::make_shared<AnalyzerFeed> ();
	ToneMatchSession toneMatch {analyzerFeed};
	/** Takes the ring a kAnalyzerMessage names, if it lives in this process. */
	tresult acceptAnalyzer (Vst::IAttributeList* attributes);
};

} // namespace kv
