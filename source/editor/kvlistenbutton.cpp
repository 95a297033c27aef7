/*
 * Draws a band's listen button and turns presses into listen requests on the controller: a left
 * press asks listenTo (band), and the release or a cancel asks listenTo (kNoListenBand), but only
 * after a press the controller took. A change listener registered with the controller calls
 * followController, which compares isLit and canListen with what draw last recorded in shownLit
 * and shownAvailable and redraws only on a difference. While the pointer moves over a greyed
 * button the hint line carries kUnavailableNote, which leaving the button or destroying it takes
 * back.
 */
#include "editor/kvlistenbutton.h"

#include "controller/plugcontroller.h"

#include "vstgui/lib/cdrawcontext.h"

namespace kv {

using namespace VSTGUI;

namespace {

// Where no processor hears the request, the button is drawn at this opacity.
constexpr uint8_t kUnavailableAlpha = 90;
constexpr CCoord kCornerRadius = 4.;

} // namespace

void KvListenButton::followController ()
{
	// The controller changes for other reasons as well (the processor's rate): only a change of
	// what the button shows redraws it.
	if (isLit () != shownLit || controller.canListen () != shownAvailable)
		invalid ();
}

KvListenButton::KvListenButton (const CRect& size, PlugController& controller, int band, const Style& style)
: CView (size), controller (controller), band (band), style (style),
  listener (Steinberg::owned (new ChangeListener ([this] { followController (); })))
{
	controller.addDependent (listener);
}

KvListenButton::~KvListenButton () noexcept
{
	// The note goes while the controller is still referenced, so it does not outlive the button;
	// then the listener is detached, pairing the constructor's addDependent.
	clearNote ();
	controller.removeDependent (listener);
}

bool KvListenButton::isLit () const
{
	return controller.getListenedBand () == band;
}

void KvListenButton::draw (CDrawContext* context)
{
	const bool available = controller.canListen ();
	// Recorded here rather than in followController, so a change is judged against what is on
	// screen, not against the previous change.
	shownAvailable = available;
	shownLit = isLit ();
	const CColor frameColour = available ? style.band : CColor (style.frame.red, style.frame.green, style.frame.blue, kUnavailableAlpha);
	const CRect box = CRect (getViewSize ()).inset (0.5, 0.5);
	context->setLineWidth (1.);
	context->setFrameColor (frameColour);
	context->setFillColor (isLit () ? style.band : style.background);
	context->drawRoundRect (box, kCornerRadius, kDrawFilledAndStroked);
	context->setFont (style.font);
	const CColor textColour = isLit () ? style.background : available ? style.text
	                                                                   : CColor (style.text.red, style.text.green, style.text.blue, kUnavailableAlpha);
	context->setFontColor (textColour);
	context->drawString (kTitle, box, kCenterText);
}

CMouseEventResult KvListenButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	// held is the controller's answer; when it refused, the result asks for no move or up events,
	// and letGo has nothing to end.
	held = controller.listenTo (band);
	invalid ();
	return held ? kMouseEventHandled : kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult KvListenButton::onMouseUp (CPoint&, const CButtonState&)
{
	letGo ();
	return kMouseEventHandled;
}

CMouseEventResult KvListenButton::onMouseCancel ()
{
	letGo ();
	return kMouseEventHandled;
}

void KvListenButton::letGo ()
{
	// Only a press that started listening ends it, so a release after a refused press leaves a
	// band heard through other means as it is.
	if (!held)
		return;
	held = false;
	controller.listenTo (kNoListenBand);
	invalid ();
}

CMouseEventResult KvListenButton::onMouseMoved (CPoint&, const CButtonState&)
{
	// showsNote keeps each move from setting the note again; the note is only put up while no
	// processor can hear the request.
	if (!showsNote && !controller.canListen ())
	{
		controller.setEditorNote (kUnavailableNote);
		showsNote = true;
	}
	return kMouseEventHandled;
}

CMouseEventResult KvListenButton::onMouseExited (CPoint&, const CButtonState&)
{
	clearNote ();
	return kMouseEventHandled;
}

void KvListenButton::clearNote ()
{
	if (!showsNote)
		return;
	showsNote = false;
	controller.setEditorNote ({});
}

} // namespace kv
