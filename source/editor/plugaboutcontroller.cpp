/*
 * Shows the version, format and platform text in a label while an on/off switch is on. verifyView
 * adopts each text label and on/off button that the UI description builds, registering this object
 * as their listener. forgetLabel and forgetSwitch unregister it again, from viewWillDelete or the
 * destructor, so no view keeps a pointer to it. Toggling the switch rewrites the label and calls
 * the edit controller's changed().
 */
#include "editor/plugaboutcontroller.h"

#include "controller/plugcontroller.h"
#include "params/plugversion.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/ctextlabel.h"

#include <algorithm>

namespace kv {

namespace {

#if defined(_WIN32)
// Chosen at compile time; every other platform gets the Linux text.
constexpr const char* kPlatformText = "x86_64-win";
#else
constexpr const char* kPlatformText = "x86_64-linux";
#endif

} // namespace

template <typename TController>
PlugAboutController<TController>::PlugAboutController (TController* editController)
: editController (editController), versionText (KV_VERSION_TEXT), platformText (kPlatformText)
{
}

template <typename TController>
PlugAboutController<TController>::~PlugAboutController ()
{
	// The views can outlive this controller, so it unregisters from them here before it is freed.
	if (label)
		viewWillDelete (label);
	if (aboutSwitch)
		viewWillDelete (aboutSwitch);
	// The entry may already be gone; erasing only on a match leaves the list intact.
	auto& list = editController->getAboutControllers ();
	const auto entry = std::find (list.begin (), list.end (), this);
	if (entry != list.end ())
		list.erase (entry);
}

template <typename TController>
std::string PlugAboutController<TController>::aboutText () const
{
	// With a version text of "2.0.0" on Windows this gives "2.0.0, VST3 x86_64-win".
	return versionText + ", " + formatText + " " + platformText;
}

template <typename TController>
void PlugAboutController<TController>::valueChanged (VSTGUI::CControl* control)
{
	// Only the adopted switch drives the label; any other control is ignored.
	if (!control || control != aboutSwitch)
		return;
	// Any nonzero value counts as on.
	const bool on = aboutSwitch->getValue () != 0.f;
	if (label)
		label->setText (on ? aboutText () : std::string ());
	// The hint line, which shares the row, follows.
	editController->changed ();
}

template <typename TController>
const VSTGUI::CTextLabel* PlugAboutController<TController>::showingLabel () const
{
	// An empty text means the about text is hidden, so callers get null and keep their layout.
	return label && !label->getText ().empty () ? label : nullptr;
}

template <typename TController>
VSTGUI::CView* PlugAboutController<TController>::verifyView (VSTGUI::CView* view,
                                                             const VSTGUI::UIAttributes& /*attributes*/,
                                                             const VSTGUI::IUIDescription* /*description*/)
{
	if (auto* newLabel = dynamic_cast<VSTGUI::CTextLabel*> (view))
	{
		// A replaced label must not keep a pointer to this controller: it may outlive it.
		forgetLabel ();
		label = newLabel;
		label->registerViewListener (this);
		// A newly adopted label starts blank.
		label->setText (std::string ());
	}
	else if (auto* newSwitch = dynamic_cast<VSTGUI::COnOffButton*> (view))
	{
		forgetSwitch ();
		aboutSwitch = newSwitch;
		aboutSwitch->registerControlListener (this);
		// Applies the switch's current state at once, so a switch that is already on fills the
		// label.
		valueChanged (aboutSwitch);
	}
	return view;
}

template <typename TController>
void PlugAboutController<TController>::viewWillDelete (VSTGUI::CView* view)
{
	if (view && view == label)
		forgetLabel ();
	else if (view && view == aboutSwitch)
		forgetSwitch ();
}

template <typename TController>
void PlugAboutController<TController>::forgetLabel ()
{
	if (label)
		label->unregisterViewListener (this);
	// Null afterwards, so a second forget or a later viewWillDelete does nothing.
	label = nullptr;
}

template <typename TController>
void PlugAboutController<TController>::forgetSwitch ()
{
	if (aboutSwitch)
	{
		aboutSwitch->unregisterControlListener (this);
		// The editor may have made this controller the switch's main listener as well.
		if (aboutSwitch->getListener () == this)
			aboutSwitch->setListener (nullptr);
	}
	aboutSwitch = nullptr;
}

template class PlugAboutController<PlugController>;

} // namespace kv
