// The response display's mouse gestures on the band handles. Every gesture is bracketed by
// beginEdit and endEdit, as the knobs' are.
#include "editor/kvresponsedisplay.h"

#include "controller/plugcontroller.h"
#include "editor/wheelsteps.h"
#include "params/parameters.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kv {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

// Redraws only when the hovered band actually changes.
void KvResponseDisplay::setHoverBand (int band)
{
	if (band == hoverBand)
		return;
	hoverBand = band;
	invalid ();
}

// An unchanged value sends nothing, so repeated mouse moves at one spot raise no host edits. The
// controller's value is set before the host is told.
void KvResponseDisplay::performEdit (ParamID id, double normalized)
{
	if (normalized == controller.getParamNormalized (id))
		return;
	controller.setParamNormalized (id, normalized);
	controller.performEdit (id, normalized);
}

// A complete one-step gesture, for clicks, menu entries and wheel notches.
void KvResponseDisplay::editOnce (ParamID id, double normalized)
{
	controller.beginEdit (id);
	performEdit (id, normalized);
	controller.endEdit (id);
}

std::string KvResponseDisplay::switchMenuEntry (int band, bool on)
{
	return "Switch " + std::string (kBandNames[band]) + (on ? " off" : " on");
}

std::string KvResponseDisplay::listenMenuEntry (int band, bool heard)
{
	return (heard ? "Stop listening to " : "Listen to ") + std::string (kBandNames[band]);
}

// A menu opens only over a band handle that maps to a parameter and inside a VST3Editor. Returning
// false lets onMouseDown report the click as unhandled.
bool KvResponseDisplay::openContextMenuAt (const CPoint& where)
{
	ParamID id = 0;
	CFrame* frame = getFrame ();
	auto* editor = frame ? dynamic_cast<VST3Editor*> (frame->getEditor ()) : nullptr;
	const int band = bandAt (where);
	if (!editor || band == kNoBand || !parameterAt (where, id))
		return false;
	// The handle's band: its switch, and listening to it until chosen again (or another listen
	// gesture ends it); greyed where no processor hears the request.
	const ParamID enabled = ParamIds::enabled (band);
	const bool on = isSwitchOn (controller.getParamNormalized (enabled));
	std::vector<ParameterMenuItem> more;
	more.push_back ({switchMenuEntry (band, on), [this, enabled, on] { editOnce (enabled, on ? 0.0 : 1.0); }});
	const bool heard = controller.getListenedBand () == band;
	std::function<void ()> listen;
	if (controller.canListen ())
		listen = [this, band, heard] { controller.listenTo (heard ? kNoListenBand : band); };
	more.push_back ({listenMenuEntry (band, heard), listen});
	editor->openContextMenu (id, translateToFrame (where), std::move (more));
	return true;
}

CMouseEventResult KvResponseDisplay::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (buttons.isRightButton ())
		return openContextMenuAt (where) ? kMouseDownEventHandledButDontNeedMovedOrUpEvents
		                                 : kMouseEventNotHandled;
	// The middle button drags a handle as the left one does, and the band is heard on its own
	// while the button is held.
	const bool listen = (buttons.getButtonState () & kMButton) != 0;
	if (!buttons.isLeftButton () && !listen)
		return kMouseEventNotHandled;
	const int band = bandAt (where);
	if (band == kNoBand)
		return kMouseEventNotHandled;
	// Closes any drag still open before this press decides what to do.
	endDrag ();

	// Remembers whether the listen request was accepted, so endDrag stops only listening that it
	// started.
	if (listen)
		dragListens = controller.listenTo (band);
	else if (buttons.isDoubleClick ())
	{
		auto* gain = controller.getParameterObject (ParamIds::gain (band));
		// Double-click resets gain to 0 dB, as the gain parameter normalizes it.
		if (gain)
			editOnce (ParamIds::gain (band), gain->toNormalized (0.0));
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	else if (buttons & (kAlt | kControl))
	{
		// Alt or Control toggles the band's switch instead of dragging.
		const ParamID id = ParamIds::enabled (band);
		editOnce (id, isSwitchOn (controller.getParamNormalized (id)) ? 0.0 : 1.0);
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}

	// The drag starts from the handle's centre, not the mouse, so grabbing off-centre does not
	// make the handle jump. Both edits begin here and end together in endDrag.
	dragBand = band;
	dragStart = dragPoint = handleCentre (band);
	dragStartFrequency = controller.getParamNormalized (ParamIds::frequency (band));
	dragStartGain = controller.getParamNormalized (ParamIds::gain (band));
	lastMouse = where;
	controller.beginEdit (ParamIds::frequency (band));
	controller.beginEdit (ParamIds::gain (band));
	invalid ();
	return kMouseEventHandled;
}

// Moves a virtual point by the mouse's change in position. With Shift, a move of d units moves the
// point by d / kFineDragDivisor.
void KvResponseDisplay::dragTo (const CPoint& where, bool fine)
{
	const double scale = fine ? 1.0 / kFineDragDivisor : 1.0;
	dragPoint.x += (where.x - lastMouse.x) * scale;
	dragPoint.y += (where.y - lastMouse.y) * scale;
	lastMouse = where;

	// A direction the handle has not left keeps its value exactly: a click or a level drag
	// changes nothing else.
	const int band = dragBand;
	const double frequency = dragPoint.x == dragStart.x ? dragStartFrequency : frequencyValueAt (band, dragPoint.x);
	const double gain = dragPoint.y == dragStart.y ? dragStartGain : gainValueAt (band, dragPoint.y);
	performEdit (ParamIds::frequency (band), frequency);
	performEdit (ParamIds::gain (band), gain);

	// Beyond a parameter's range the handle stops; moving back moves it at once.
	auto* frequencyParameter = controller.getParameterObject (ParamIds::frequency (band));
	auto* gainParameter = controller.getParameterObject (ParamIds::gain (band));
	// The point is clamped to the axis positions of each parameter's ends. Gain uses
	// engine.rangeFactor, and its maximum (1.0) is the top bound because y grows downward.
	if (frequencyParameter)
		dragPoint.x = std::clamp (dragPoint.x, axes.xForHz (frequencyParameter->toPlain (0.0)),
		                          axes.xForHz (frequencyParameter->toPlain (1.0)));
	if (gainParameter)
		dragPoint.y = std::clamp (dragPoint.y, axes.yForDb (gainParameter->toPlain (1.0) * engine.rangeFactor),
		                          axes.yForDb (gainParameter->toPlain (0.0) * engine.rangeFactor));
}

CMouseEventResult KvResponseDisplay::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (dragBand == kNoBand)
	{
		// Without a drag, movement only updates the hover ring.
		setHoverBand (bandAt (where));
		return kMouseEventHandled;
	}
	dragTo (where, (buttons & kShift) != 0);
	return kMouseEventHandled;
}

CMouseEventResult KvResponseDisplay::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (dragBand == kNoBand)
		return kMouseEventNotHandled;
	// The release position is applied before the drag ends, so the last movement is not lost.
	dragTo (where, (buttons & kShift) != 0);
	endDrag ();
	setHoverBand (bandAt (where));
	return kMouseEventHandled;
}

CMouseEventResult KvResponseDisplay::onMouseCancel ()
{
	if (dragBand == kNoBand)
		return kMouseEventNotHandled;
	// A cancel keeps the values already sent, without a final move.
	endDrag ();
	return kMouseEventHandled;
}

CMouseEventResult KvResponseDisplay::onMouseExited (CPoint&, const CButtonState&)
{
	setHoverBand (kNoBand);
	return kMouseEventHandled;
}

void KvResponseDisplay::endDrag ()
{
	if (dragBand == kNoBand)
		return;
	const int band = dragBand;
	// dragBand is cleared before the controller calls, so the drag counts as over while they run.
	dragBand = kNoBand;
	if (dragListens)
		controller.listenTo (kNoListenBand);
	dragListens = false;
	controller.endEdit (ParamIds::frequency (band));
	controller.endEdit (ParamIds::gain (band));
	invalid ();
}

bool KvResponseDisplay::onWheel (const CPoint& where, const float& distance, const CButtonState& buttons)
{
	const int band = bandAt (where);
	// Only bands with a Q respond; a zero distance changes nothing.
	if (band == kNoBand || !hasQ (band) || distance == 0.f)
		return false;
	// One notch is the Q knob's step, so the handle and the knob agree.
	const ParamID id = ParamIds::q (band);
	const ParamSpec* entry = findParameter (id);
	if (!entry)
		return false;
	const double step = wheelStep (*entry) * ((buttons & kShift) ? CKnob::kFineWheelFactor : 1.0);
	// Each notch adds one step. For example, a step of 0.01 and a distance of 2 raise Q by 0.02
	// normalized, clamped to 0 to 1.
	editOnce (id, std::clamp (controller.getParamNormalized (id) + distance * step, 0.0, 1.0));
	return true;
}

} // namespace kv
