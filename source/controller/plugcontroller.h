// The edit controller: the parameters the host and the editor see, following the processor's
// saved state. Beyond its parameter objects it keeps what the editor's workflow needs while it
// lives (the history of the user's gestures, the other A/B setting, the preset bar's preset),
// none of it saved with the state.
#pragma once

#include "analyzer/analyzerfeed.h"
#include "controller/levelwatch.h"
#include "controller/tonematchsession.h"
#include "controller/gesturehistory.h"
#include "controller/gesturerecorder.h"
#include "engine/bandlistener.h"
#include "engine/plugparams.h"
#include "presets/factorypresets.h"
#include "presets/presetlibrary.h"

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/ikeyboardhook.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

using namespace Steinberg;

template <typename TController>
class PlugAboutController;

class PlugController : public Vst::EditController,
                       public VSTGUI::VST3EditorDelegate,
                       public VSTGUI::IKeyboardHook
{
public:
	static FUnknown* createInstance (void* context);

	/** Registers the parameter set once; a repeated call succeeds and registers nothing. */
	tresult PLUGIN_API initialize (FUnknown* context) override;

	/** Takes the parameter values from the processor's state stream, all or nothing, and tells
	    the host nothing (it reads the values itself after a load). A loaded state clears the
	    history and the preset bar's preset: the values it replaced are no longer the user's. */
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

	/** The editor's level meters and loudness read-out; the lit clip lights survive the editor. */
	LevelWatch& getLevelWatch () { return levelWatch; }

	/** Sets every parameter to the record's value as one user gesture: begin, perform and end
	    edits for each parameter whose value changes, nothing for the others. The gesture is one
	    history entry. */
	void applyGesture (const PlugParams& target);

	//--- the history of the user's gestures
	/** The editor's edit brackets: from the first open bracket to the last close they are one
	    gesture, one history entry of the parameters whose value moved. Edits the controller sends
	    itself (gestures, undo, redo) are not followed here. */
	tresult beginEdit (Vst::ParamID id) override;
	tresult endEdit (Vst::ParamID id) override;
	/** Applies the last entry's before values as one host gesture; false with nothing to undo. */
	bool undo ();
	/** Applies the next entry's after values as one host gesture; false with nothing to redo. */
	bool redo ();
	bool canUndo () const { return history.canUndo (); }
	bool canRedo () const { return history.canRedo (); }
	const GestureHistory& getHistory () const { return history; }

	//--- A/B compare: the setting that plays and the other one
	/** The first editor starts both slots at what plays; later editors keep them. */
	void startCompare ();
	/** The other setting plays, and what played becomes the other, each with the preset it
	    shows: one gesture and entry. */
	void switchCompare ();
	/** What plays is copied into the other slot: one entry, no parameter moves. */
	void copyToOtherSlot ();
	/** True while "B" plays. */
	bool isPlayingB () const { return compare.playingB; }
	const PlugParams& getOtherSlot () const { return compare.other; }

	//--- the preset bar
	struct PresetStatus
	{
		/** Follows the history: an undo or redo of a load shows the preset that then plays. */
		ShownPreset shown;
		/** A refusal or a confirmation, shown until messageEnds: what happened, then on a line
		    of its own (after "\n") the name it concerns. */
		std::string message;
		/** The name a save found taken, until the user answers Replace or Keep, and what played
		    when it was asked: Replace saves that, whatever moved since. */
		std::string question;
		PlugParams questionValues;
		bool messageIsProblem = false;
		std::chrono::steady_clock::time_point messageEnds;
	};
	static constexpr std::chrono::seconds kMessageDuration {4};
	enum class SaveResult
	{
		saved,
		exists,  // a file of that name is there: save again with replace to overwrite it
		refused  // the message says why
	};
	const PresetStatus& getPresetStatus () const { return presetStatus; }
	/** True while a parameter differs from the shown preset's values, however it got there
	    (edits, undo, redo, host automation). */
	bool isPresetModified ();
	PresetLibrary& getPresetLibrary () { return presetLibrary; }
	/** Loads a factory preset or a file as one gesture; a refused file changes nothing and
	    the message says why. */
	bool loadPreset (const PresetEntry& entry);
	/** Loads the preset after (direction 1) or before (-1) the current one in the menu's order,
	    as the library last read the folders. */
	bool stepPreset (int direction);
	/** Saves what plays into the user's preset folder under the typed name, made safe for
	    file systems; an existing file is replaced only with replace, else the question waits
	    for answerReplace. */
	SaveResult savePreset (const std::string& typedName, bool replace);
	/** The user's answer to the question: Replace saves over the file what played when it was
	    asked, Keep leaves the file. */
	void answerReplace (bool replace);
	/** The factory preset's values, read by the same conversion the host's typed values use. */
	PlugParams factoryRecord (const FactoryPreset& preset);
	/** A message for the preset bar's notice (the header's other confirmations use it too),
	    shown for kMessageDuration: why something was refused (problem) or what was done. */
	void showPresetMessage (const std::string& message, bool problem = true);

	/** The parameters' normalized values as the record the processor plays from; the shelves'
	    Q, which no parameter drives, keeps its start value. */
	PlugParams normalizedRecord ();

	//--- editor
	/** The editor for the view name "editor"; switches knobs to linear mode. On Linux the
	    editor starts at the user's saved zoom, else at the one Xft.dpi suggests, on Windows at
	    the host's content scale; never at a zoom larger than fits the screen. */
	IPlugView* PLUGIN_API createView (FIDString name) override;
	/** An open editor's frame hands this controller the keys no text field took. */
	void didOpen (VSTGUI::VST3Editor* editor) override;
	/** A closing editor ends listening (nobody is left holding the gesture) and learning; a fit
	    it started is not applied when it finishes. */
	void willClose (VSTGUI::VST3Editor* editor) override;
	/** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (where the host forwards keys to the
	    editor); other keys, and these with nothing to do, stay with the host. */
	int32_t onKeyDown (const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;
	int32_t onKeyUp (const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;
	/** The response display with the analyzer behind its curve (KvAnalyzerDisplay) for the
	    custom view name "AnalyzerDisplay", a band's listen button (KvListenButton) for
	    "ListenButton" with the attribute "listen-band", the Match panel (KvMatchPanel) for
	    "MatchPanel", the preset bar (KvPresetBar) for "PresetBar" and its notice over the display
	    (KvPresetNotice) for "PresetNotice", the level meters (KvLevelMeters) for "LevelMeters". */
	VSTGUI::CView* createCustomView (VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
	                                 const VSTGUI::IUIDescription* description,
	                                 VSTGUI::VST3Editor* editor) override;
	/** The parameter under a point of the editor for the host (IParameterFinder): a curve
	    handle's Gain; the editor finds its bound controls itself. */
	bool findParameter (const VSTGUI::CPoint& pos, Vst::ParamID& paramID,
	                    VSTGUI::VST3Editor* editor) override;
	/** The editor's own context menu (where the host has none) in the preset menu's look. */
	VSTGUI::COptionMenu* createContextMenu (const VSTGUI::CPoint& pos, VSTGUI::VST3Editor* editor) override;
	/** Gives each knob the wheel step of its parameter. */
	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor* editor) override;
	/** An about controller for the "AboutController" part of the description, a zoom
	    controller for "ZoomController", the undo, redo and A/B controls' for "EditHistory". */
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
	LevelWatch levelWatch {analyzerFeed};
	/** Takes the ring a kAnalyzerMessage names, if it lives in this process. */
	tresult acceptAnalyzer (Vst::IAttributeList* attributes);

	using ValueList = std::vector<std::pair<Vst::ParamID, Vst::ParamValue>>;
	/** Sends the values that differ from the parameters' as one bracketed host gesture, not
	    followed by the history. */
	void sendGesture (const ValueList& values);
	/** Sends the record as one gesture and adds it to the history. The entry comes with what
	    changes along with the values: the A/B slots after (compareAfter), the preset shown
	    after (presetAfter; a load's values are taken as they play after the gesture, a switch
	    keeps the other letter's); this fills in the changes and what was before. */
	void applyAsOneEntry (const PlugParams& target, HistoryEntry entry);
	/** Saves the values as a preset under the typed name (savePreset's work). */
	SaveResult saveValues (const std::string& typedName, bool replace, const PlugParams& values);
	/** What a fresh instance or a loaded state shows: no preset, unmodified at the values now. */
	void showNoPreset ();
	void addEntry (HistoryEntry entry);
	void applyEntry (const HistoryEntry& entry, bool forward);

	GestureHistory history;
	GestureRecorder recorder;
	bool sendingGesture = false;
	CompareSlots compare;
	bool compareStarted = false;
	PresetLibrary presetLibrary;
	PresetStatus presetStatus;
};

} // namespace kv
