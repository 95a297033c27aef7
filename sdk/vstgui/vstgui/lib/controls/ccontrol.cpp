/*
 * Holds a float value clamped between min and max, a tag and listeners. Every notification goes to
 * the main listener first, then to each registered extra listener. setValue only stores and
 * redraws, while valueChanged and the edit bracket notify. beginEdit and endEdit count their
 * depth, so listeners hear only the outermost pair.
 */
#include "vstgui/lib/controls/ccontrol.h"

#include "vstgui/lib/controls/icontrollistener.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CControl::CControl (const CRect& size, IControlListener* listener, int32_t tag)
: CView (size), tag (tag), listener (listener)
{
}

CControl::~CControl () noexcept = default;

template <typename Notify>
void CControl::notifyControlListeners (Notify notify)
{
	if (listener)
		notify (listener);
	// Iterates a copy and checks membership, so a listener may unregister itself or others while
	// it is notified.
	const auto extras = extraListeners;
	for (IControlListener* extra : extras)
		if (std::find (extraListeners.begin (), extraListeners.end (), extra) != extraListeners.end ())
			notify (extra);
}

void CControl::setValue (float newValue)
{
	if (!std::isfinite (newValue))
		return;
	// The bounds may be reversed: with min 1 and max 0 the value is still clamped to [0, 1].
	newValue = std::clamp (newValue, std::min (minValue, maxValue), std::max (minValue, maxValue));
	// An unchanged value causes no redraw.
	if (newValue == value)
		return;
	value = newValue;
	invalid ();
}

void CControl::setValueNormalized (float normalized)
{
	if (!std::isfinite (normalized))
		return;
	// Works with a reversed range too. With min 10 and max 0, 0.25 gives 10 + 0.25 × -10 = 7.5.
	setValue (minValue + std::clamp (normalized, 0.f, 1.f) * getRange ());
}

float CControl::getValueNormalized () const
{
	const float range = getRange ();
	// A zero range gives 0. The reversed example maps back: (7.5 - 10) / -10 = 0.25.
	return range == 0.f ? 0.f : std::clamp ((value - minValue) / range, 0.f, 1.f);
}

void CControl::setMin (float newMin)
{
	if (!std::isfinite (newMin))
		return;
	minValue = newMin;
	// Clamps the current value into the new range.
	setValue (value);
}

void CControl::setMax (float newMax)
{
	if (!std::isfinite (newMax))
		return;
	maxValue = newMax;
	setValue (value);
}

void CControl::setTag (int32_t newTag)
{
	if (newTag == tag)
		return;
	// Listeners hear before and after the change, and only when the tag actually changes.
	notifyControlListeners ([this] (IControlListener* l) { l->controlTagWillChange (this); });
	tag = newTag;
	notifyControlListeners ([this] (IControlListener* l) { l->controlTagDidChange (this); });
}

void CControl::registerControlListener (IControlListener* extra)
{
	if (extra && std::find (extraListeners.begin (), extraListeners.end (), extra) == extraListeners.end ())
		extraListeners.push_back (extra);
}

void CControl::unregisterControlListener (IControlListener* extra)
{
	extraListeners.erase (std::remove (extraListeners.begin (), extraListeners.end (), extra),
	                      extraListeners.end ());
}

void CControl::valueChanged ()
{
	notifyControlListeners ([this] (IControlListener* l) { l->valueChanged (this); });
}

void CControl::beginEdit ()
{
	// Only the outermost call notifies.
	if (editDepth++ == 0)
		notifyControlListeners ([this] (IControlListener* l) { l->controlBeginEdit (this); });
}

void CControl::endEdit ()
{
	// An endEdit with no matching begin is ignored, so the depth never goes negative.
	if (editDepth == 0)
		return;
	if (--editDepth == 0)
		notifyControlListeners ([this] (IControlListener* l) { l->controlEndEdit (this); });
}

bool CControl::checkDefaultValue (const CButtonState& buttons)
{
	// A Ctrl-click needs Control alone with the left button, while a double-click counts with any
	// button.
	const bool ctrlClick = buttons.isLeftButton () && buttons.getModifierState () == kControl;
	if (!buttons.isDoubleClick () && !ctrlClick)
		return false;
	// The reset is bracketed like a user gesture, so listeners see begin, change and end.
	beginEdit ();
	setValue (defaultValue);
	valueChanged ();
	endEdit ();
	return true;
}

} // namespace VSTGUI
