#include "controller/plugcontroller.h"

#include "analyzer/ringregistry.h"
#include "controller/rangeparameters.h"
#include "controller/typedtext.h"
#include "params/parameters.h"
#include "params/peermessages.h"
#include "params/statestream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kv {
namespace {

// The table's titles and units are UTF-16 literals; the SDK's character type is char16_t or,
// with MinGW, the 16-bit wchar_t.
const Vst::TChar* sdkText (const char16_t* text)
{
	static_assert (sizeof (Vst::TChar) == sizeof (char16_t), "TChar is a UTF-16 unit");
	return reinterpret_cast<const Vst::TChar*> (text);
}

Vst::Parameter* createRangeParameter (const ParamSpec& entry)
{
	Vst::RangeParameter* parameter = nullptr;
	if (entry.kind == ParamKind::linear)
		parameter = new KvRangeParameter (sdkText (entry.title), entry.id, sdkText (entry.units),
		                                  entry.plainMin, entry.plainMax, entry.plainDefault,
		                                  entry.flags);
	else
		parameter = new KvExpRangeParameter (sdkText (entry.title), entry.id, sdkText (entry.units),
		                                     entry.plainMin, entry.plainMax, entry.plainDefault,
		                                     entry.flags);
	parameter->setPrecision (entry.precision);
	return parameter;
}

Vst::ParamValue switchValue (bool on)
{
	return on ? 1.0 : 0.0;
}

/** A stored NaN shows as the parameter's default, which is what the processor plays for it;
    the parameter's own clamp would let NaN through to the host and the editor. */
Vst::ParamValue shownValue (const Vst::Parameter* parameter, Vst::ParamValue stored)
{
	return std::isnan (stored) && parameter ? parameter->getInfo ().defaultNormalizedValue : stored;
}

/** True when every parameter has the same value in both records (the shelves' Q, which no
    parameter drives, does not count). */
bool sameParameterValues (const PlugParams& a, const PlugParams& b)
{
	for (const ParamSpec& entry : parameterTable ())
		if (parameterValue (a, entry.id) != parameterValue (b, entry.id))
			return false;
	return true;
}

bool sameShownPreset (const ShownPreset& a, const ShownPreset& b)
{
	return a.entry.name == b.entry.name && a.entry.path == b.entry.path &&
	       a.entry.factoryIndex == b.entry.factoryIndex && sameParameterValues (a.values, b.values);
}

} // namespace

FUnknown* PlugController::createInstance (void* /*context*/)
{
	auto* controller = new (std::nothrow) PlugController;
	return controller ? static_cast<Vst::IEditController*> (controller) : nullptr;
}

tresult PLUGIN_API PlugController::initialize (FUnknown* context)
{
	// The base refuses a second host context. The count also catches a repeated call without
	// context, which the base accepts, so the set is never registered twice.
	if (EditController::initialize (context) != kResultOk || parameters.getParameterCount () > 0)
		return kResultOk;

	for (const ParamSpec& entry : parameterTable ())
	{
		if (entry.kind == ParamKind::toggle)
			parameters.addParameter (sdkText (entry.title), nullptr, entry.stepCount,
			                         entry.plainDefault, entry.flags, int32 (entry.id),
			                         Vst::kRootUnitId);
		else
			parameters.addParameter (createRangeParameter (entry));
	}
	showNoPreset ();
	return kResultOk;
}

tresult PLUGIN_API PlugController::setComponentState (IBStream* state)
{
	// A loaded state is a new start; the processor ends listening on its own side as well.
	listenTo (kNoListenBand);
	PlugParams record;
	const tresult result = readPlugParams (state, record);
	if (result != kResultOk)
		return result;

	// The shelving bands have no Q parameter; their stored q is carried but not shown.
	for (const ParamSpec& entry : parameterTable ())
		setParamNormalized (entry.id, shownValue (getParameterObject (entry.id),
		                                          parameterValue (record, entry.id)));
	history.clear ();
	recorder.reset ();
	presetStatus = PresetStatus ();
	showNoPreset ();
	// The host reads the values again after it loads a state. Nothing here calls the host back:
	// some hosts hold a lock around this call that their component handler takes as well.
	changed ();
	return kResultOk;
}

tresult PLUGIN_API PlugController::getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info)
{
	if (paramIndex < 0 || paramIndex >= getParameterCount ())
		return kResultFalse;
	return EditController::getParameterInfo (paramIndex, info);
}

tresult PLUGIN_API PlugController::getParamValueByString (Vst::ParamID id, Vst::TChar* string,
                                                          Vst::ParamValue& valueNormalized)
{
	Vst::Parameter* parameter = getParameterObject (id);
	if (!parameter || !string)
		return kResultFalse;
	const TypedText typed (string);
	const Vst::ParameterInfo& info = parameter->getInfo ();
	// A switch also takes its own value texts; its numbers are normalized values.
	if (info.stepCount == 1 && (typed.isWord ("on") || typed.isWord ("off")))
	{
		valueNormalized = switchValue (typed.isWord ("on"));
		return kResultOk;
	}
	const std::optional<double> plain = typed.plainValue (reinterpret_cast<const char16_t*> (info.units));
	if (!plain)
		return kResultFalse;
	// Values beyond the range take its nearer end; the exponential mapping has no value at
	// all for a plain value of 0 or below.
	if (auto* range = dynamic_cast<Vst::RangeParameter*> (parameter))
		valueNormalized = range->toNormalized (std::clamp (*plain, range->getMin (), range->getMax ()));
	else
		valueNormalized = std::clamp (*plain, 0.0, 1.0);
	return kResultOk;
}

tresult PLUGIN_API PlugController::notify (Vst::IMessage* message)
{
	if (message && message->getMessageID () &&
	    std::strcmp (message->getMessageID (), kAnalyzerMessage) == 0)
		return acceptAnalyzer (message->getAttributes ());
	if (!message || !message->getMessageID () ||
	    std::strcmp (message->getMessageID (), kSampleRateMessage) != 0)
		return EditController::notify (message);

	// A rate the processor would refuse is no rate to draw at.
	double rate = 0.0;
	Vst::IAttributeList* attributes = message->getAttributes ();
	if (!attributes || attributes->getFloat (kSampleRateAttribute, rate) != kResultOk ||
	    !std::isfinite (rate) || rate <= 0.0)
		return kResultFalse;
	if (rate != processorSampleRate)
	{
		processorSampleRate = rate;
		changed ();
	}
	return kResultOk;
}

tresult PlugController::acceptAnalyzer (Vst::IAttributeList* attributes)
{
	// Only a ring published in this very process is taken: the token alone names it, never an
	// address, so a processor elsewhere (or a forged message) finds nothing.
	int64 token = 0;
	int64 process = 0;
	if (!attributes || attributes->getInt (kAnalyzerTokenAttribute, token) != kResultOk ||
	    attributes->getInt (kAnalyzerProcessAttribute, process) != kResultOk)
		return kResultFalse;
	std::shared_ptr<AnalysisRing> ring =
	    RingRegistry::find (static_cast<uint64_t> (token), static_cast<uint64_t> (process));
	if (!ring)
		return kResultFalse;
	analyzerFeed->connect (std::move (ring));
	return kResultOk;
}

tresult PLUGIN_API PlugController::terminate ()
{
	toneMatch.finish ();
	presetLibrary.stopScan ();
	return EditController::terminate ();
}

tresult PLUGIN_API PlugController::disconnect (Vst::IConnectionPoint* other)
{
	listenTo (kNoListenBand);
	return EditController::disconnect (other);
}

bool PlugController::listenTo (int band)
{
	// Nothing to end when this controller asked for nothing.
	if (band == kNoListenBand && listenedBand == kNoListenBand)
		return getPeer () != nullptr;
	bool sent = false;
	if (getPeer () && band >= kNoListenBand && band < kNumBands)
	{
		IPtr<Vst::IMessage> message = owned (allocateMessage ());
		if (message)
		{
			message->setMessageID (kListenMessage);
			if (Vst::IAttributeList* attributes = message->getAttributes ())
				sent = attributes->setInt (kListenBandAttribute, band) == kResultOk &&
				       sendMessage (message) == kResultOk;
		}
	}
	// A message the connection refused leaves the processor playing what it played.
	const int heard = sent ? band : getPeer () ? listenedBand : kNoListenBand;
	if (heard != listenedBand)
	{
		listenedBand = heard;
		changed ();
	}
	return sent;
}

void PlugController::setEditorNote (const std::string& note)
{
	if (note == editorNote)
		return;
	editorNote = note;
	changed ();
}

void PlugController::applyGesture (const PlugParams& target)
{
	applyAsOneEntry (target, {});
}

void PlugController::sendGesture (const ValueList& values)
{
	ValueList moving;
	for (const auto& value : values)
		if (value.second != getParamNormalized (value.first))
			moving.push_back (value);
	sendingGesture = true;
	// Every edit opens before the first value moves and closes after the last, so that hosts
	// which group overlapping edits record one gesture.
	for (const auto& value : moving)
		beginEdit (value.first);
	for (const auto& value : moving)
	{
		setParamNormalized (value.first, value.second);
		performEdit (value.first, getParamNormalized (value.first));
	}
	for (const auto& value : moving)
		endEdit (value.first);
	sendingGesture = false;
}

void PlugController::applyAsOneEntry (const PlugParams& target, HistoryEntry entry)
{
	ValueList values;
	std::vector<double> before;
	for (const ParamSpec& entry : parameterTable ())
	{
		values.emplace_back (entry.id, shownValue (getParameterObject (entry.id), parameterValue (target, entry.id)));
		before.push_back (getParamNormalized (entry.id));
	}
	sendGesture (values);

	for (size_t i = 0; i < values.size (); ++i)
	{
		const double after = getParamNormalized (values[i].first);
		if (after != before[i])
			entry.changes.push_back ({values[i].first, before[i], after});
	}
	bool presetChanged = false;
	if (entry.compareAfter)
	{
		entry.compareBefore = compare;
		compare = *entry.compareAfter;
	}
	if (entry.presetAfter)
	{
		// A load shows its preset unmodified at what it plays; an A/B switch brings back the
		// other letter's preset as it was, changed or not.
		if (!entry.compareAfter)
			entry.presetAfter->values = normalizedRecord ();
		entry.presetBefore = presetStatus.shown;
		presetChanged = !sameShownPreset (*entry.presetBefore, *entry.presetAfter);
		presetStatus.shown = *entry.presetAfter;
	}
	if (!entry.changes.empty () || entry.compareAfter || presetChanged)
		addEntry (std::move (entry));
}

void PlugController::addEntry (HistoryEntry entry)
{
	history.add (std::move (entry), GestureHistory::Clock::now ());
	changed ();
}

tresult PlugController::beginEdit (Vst::ParamID id)
{
	if (!sendingGesture)
		recorder.begin (id, getParamNormalized (id));
	return EditController::beginEdit (id);
}

tresult PlugController::endEdit (Vst::ParamID id)
{
	const tresult result = EditController::endEdit (id);
	HistoryEntry entry;
	if (!sendingGesture &&
	    recorder.end (id, [this] (Vst::ParamID changed) { return getParamNormalized (changed); }, entry.changes) &&
	    !entry.changes.empty ())
	{
		entry.joinsRuns = entry.changes.size () == 1;
		addEntry (std::move (entry));
	}
	return result;
}

void PlugController::applyEntry (const HistoryEntry& entry, bool forward)
{
	ValueList values;
	for (const ParameterChange& change : entry.changes)
		values.emplace_back (change.id, forward ? change.after : change.before);
	sendGesture (values);
	if (const auto& slots = forward ? entry.compareAfter : entry.compareBefore)
		compare = *slots;
	if (const auto& preset = forward ? entry.presetAfter : entry.presetBefore)
		presetStatus.shown = *preset;
	changed ();
}

bool PlugController::undo ()
{
	const HistoryEntry* entry = history.stepBack ();
	if (entry)
		applyEntry (*entry, false);
	return entry != nullptr;
}

bool PlugController::redo ()
{
	const HistoryEntry* entry = history.stepForward ();
	if (entry)
		applyEntry (*entry, true);
	return entry != nullptr;
}

void PlugController::startCompare ()
{
	if (compareStarted)
		return;
	compare.other = normalizedRecord ();
	compare.otherPreset = presetStatus.shown;
	compareStarted = true;
}

void PlugController::switchCompare ()
{
	startCompare ();
	HistoryEntry entry;
	entry.compareAfter = CompareSlots {normalizedRecord (), presetStatus.shown, !compare.playingB};
	entry.presetAfter = compare.otherPreset;
	const PlugParams target = compare.other;
	applyAsOneEntry (target, std::move (entry));
}

void PlugController::copyToOtherSlot ()
{
	startCompare ();
	HistoryEntry entry;
	entry.compareBefore = compare;
	compare.other = normalizedRecord ();
	compare.otherPreset = presetStatus.shown;
	entry.compareAfter = compare;
	addEntry (std::move (entry));
}

void PlugController::showNoPreset ()
{
	presetStatus.shown = {PresetEntry (), normalizedRecord ()};
}

bool PlugController::isPresetModified ()
{
	return !sameParameterValues (normalizedRecord (), presetStatus.shown.values);
}

PlugParams PlugController::normalizedRecord ()
{
	PlugParams record;
	for (const ParamSpec& entry : parameterTable ())
		storeParameterValue (record, entry.id, getParamNormalized (entry.id));
	return record;
}

} // namespace kv
