/*
 * Paints the band's column with the veil colour whenever the band's enabled switch reads off, and
 * paints nothing otherwise. A change listener hangs on the switch parameter as a dependent. Each
 * notification compares the current state with the last drawn one and invalidates the view only
 * when they differ. The draw re-reads the state, so it paints what the parameter says at that
 * moment.
 */
#include "editor/kvbandshade.h"

#include "controller/plugcontroller.h"
#include "params/parameters.h"

#include "vstgui/lib/cdrawcontext.h"

#include "base/source/updatehandler.h"

namespace kv {

using namespace VSTGUI;

KvBandShade::KvBandShade (const CRect& size, PlugController& controller, int band, const CColor& veil)
: CView (size), controller (controller), band (band), veil (veil),
  listener (Steinberg::owned (new ChangeListener ([this] { followSwitch (); })))
{
	setMouseEnabled (false);
	// Change notifications reach dependents only through an update handler.
	Steinberg::UpdateHandler::instance ();
	// Without that parameter nothing is watched, so isShading stays false and the veil never
	// shows.
	if (auto* parameter = controller.getParameterObject (ParamIds::enabled (band)))
	{
		parameter->addDependent (listener);
		watched = parameter;
	}
	shownShading = isShading ();
}

KvBandShade::~KvBandShade () noexcept
{
	if (watched)
		watched->removeDependent (listener);
}

bool KvBandShade::isShading () const
{
	return watched && !isSwitchOn (controller.getParamNormalized (ParamIds::enabled (band)));
}

void KvBandShade::followSwitch ()
{
	// Notifications that leave the on/off state unchanged cost no redraw.
	if (isShading () == shownShading)
		return;
	shownShading = isShading ();
	invalid ();
}

void KvBandShade::draw (CDrawContext* context)
{
	shownShading = isShading ();
	if (!shownShading)
		return;
	context->setFillColor (veil);
	context->drawRect (getViewSize (), kDrawFilled);
}

} // namespace kv
