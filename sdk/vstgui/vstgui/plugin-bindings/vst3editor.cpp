#include "vstgui/plugin-bindings/vst3editor.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cparamdisplay.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/iviewlistener.h"
#include "vstgui/lib/platform/iplatformframe.h"
#include "vstgui/lib/platform/workarea.h"
#include "vstgui/lib/utf8.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/plugin-bindings/parametercontextmenu.h"
#include "vstgui/uidescription/viewcreator.h"

#include "base/source/updatehandler.h"

#if defined(_WIN32)
#include "vstgui/lib/platform/win32/win32frame.h"
#else
#include "vstgui/lib/platform/linux/x11frame.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

using namespace Steinberg;

namespace {

std::string toUTF8 (const Vst::TChar* text)
{
	std::u16string units;
	for (; text && *text; ++text)
		units += static_cast<char16_t> (*text);
	return encodeUTF8 (units);
}

// A size attribute of the template, when present and sensible.
bool readSize (const UIAttributes& attributes, const char* name, CPoint& size)
{
	CPoint value;
	if (!attributes.getPointAttribute (name, value) || value.x <= 0. || value.y <= 0. ||
	    value.x > kMaxViewExtent || value.y > kMaxViewExtent)
		return false;
	size = CPoint (std::round (value.x), std::round (value.y));
	return true;
}

// Content scales that a Windows host may ask for (100 % to 400 %, and zooming out to 50 %), and
// the zoom factors taken elsewhere.
constexpr double kMinContentScale = 0.5;
constexpr double kMaxContentScale = 4.;

} // namespace

/** Keeps the controls of one parameter showing its value: listens to the parameter's change
    notifications, and forgets a control when the control is destroyed. */
class VST3Editor::ParameterBinding : public FObject, public ViewListenerAdapter
{
public:
	explicit ParameterBinding (Vst::Parameter* parameter) : parameter (parameter)
	{
		parameter->addDependent (this);
	}
	~ParameterBinding () override { detach (); }

	Vst::ParamID getID () const { return parameter->getInfo ().id; }

	void detach ()
	{
		if (!parameter)
			return;
		parameter->removeDependent (this);
		for (CControl* control : controls)
			control->unregisterViewListener (this);
		controls.clear ();
	}

	void addControl (CControl& control)
	{
		if (std::find (controls.begin (), controls.end (), &control) != controls.end ())
			return;
		controls.push_back (&control);
		control.registerViewListener (this);
		if (auto* display = dynamic_cast<CParamDisplay*> (&control))
		{
			IPtr<Vst::Parameter> shown = parameter;
			display->setValueToStringFunction ([shown] (float, std::string& text, CParamDisplay* d) {
				Vst::String128 value {};
				shown->toString (d->getValueNormalized (), value);
				text = toUTF8 (value);
				const std::string units = toUTF8 (shown->getInfo ().units);
				if (!units.empty ())
					text += " " + units;
				return true;
			});
		}
		control.setValueNormalized (static_cast<float> (parameter->getNormalized ()));
	}

	/** The value box of the parameter that takes typed values, if the editor shows one. */
	CTextEdit* textEdit () const
	{
		for (CControl* control : controls)
			if (auto* edit = dynamic_cast<CTextEdit*> (control))
				return edit;
		return nullptr;
	}

	bool contains (const CControl* control) const
	{
		return std::find (controls.begin (), controls.end (), control) != controls.end ();
	}

	// The parameter changed, by an edit, by the host or by a state load: show it at once.
	void PLUGIN_API update (FUnknown*, int32 message) override
	{
		if (message != kChanged || !parameter)
			return;
		const auto value = static_cast<float> (parameter->getNormalized ());
		const auto current = controls;
		for (CControl* control : current)
		{
			control->setValueNormalized (value);
			// A display's text may change even when the value it holds stays.
			control->invalid ();
		}
	}

	void viewWillDelete (CView* view) override
	{
		controls.erase (std::remove (controls.begin (), controls.end (), view), controls.end ());
		view->unregisterViewListener (this);
	}

	OBJ_METHODS (ParameterBinding, FObject)

private:
	IPtr<Vst::Parameter> parameter;
	std::vector<CControl*> controls;
};

VST3Editor::VST3Editor (Vst::EditController* controller, UTF8StringPtr templateName,
                        UTF8StringPtr descriptionFile)
: Vst::EditorView (controller)
, templateName (templateName ? templateName : "")
, delegate (dynamic_cast<VST3EditorDelegate*> (controller))
{
	// Parameter change notifications reach their dependents only through an update handler.
	UpdateHandler::instance ();
	auto loaded = std::make_unique<UIDescription> (descriptionFile ? descriptionFile : "");
	if (!descriptionFile || !loaded->parse ())
		return;
	const UIAttributes* attributes = loaded->getViewAttributes (this->templateName.c_str ());
	if (!attributes)
		return;
	description = std::move (loaded);
	CPoint templateSize (1., 1.);
	readSize (*attributes, "size", templateSize);
	minSize = templateSize;
	maxSize = templateSize;
	readSize (*attributes, "minSize", minSize);
	readSize (*attributes, "maxSize", maxSize);
	maxSize = CPoint (std::max (maxSize.x, minSize.x), std::max (maxSize.y, minSize.y));
	rect = ViewRect (0, 0, static_cast<int32> (templateSize.x), static_cast<int32> (templateSize.y));
}

VST3Editor::~VST3Editor ()
{
	closeFrame ();
}

tresult PLUGIN_API VST3Editor::isPlatformTypeSupported (FIDString type)
{
	if (!type)
		return kInvalidArgument;
#if defined(_WIN32)
	const bool native = std::strcmp (type, kPlatformTypeHWND) == 0;
#else
	const bool native = std::strcmp (type, kPlatformTypeX11EmbedWindowID) == 0;
#endif
	return native || std::strcmp (type, kPlatformTypeHeadless) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VST3Editor::attached (void* parent, FIDString type)
{
	if (frame || !description || isPlatformTypeSupported (type) != kResultTrue)
		return kResultFalse;
	CView* root = description->createView (templateName.c_str (), this);
	if (!root)
		return kResultFalse;
	const CRect area (CPoint (), toFrameSize (rect));
	frame = new CFrame (area, this);
	frame->setScaleFactor (contentScale);
	root->setViewSize (area, false);
	frame->addView (root);
	if (std::strcmp (type, kPlatformTypeHeadless) == 0)
		frame->open (parent);
	else if (!openWindow (parent))
	{
		closeFrame ();
		return kResultFalse;
	}
	if (delegate)
		delegate->didOpen (this);
	return Vst::EditorView::attached (parent, type);
}

bool VST3Editor::openWindow (void* parent)
{
#if defined(_WIN32)
	auto platformWindow = std::make_unique<Win32::Win32Frame> (*frame);
	auto* opened = platformWindow.get ();
	window = std::move (platformWindow);
	frame->open (parent, opened);
	return opened->open (static_cast<HWND> (parent));
#else
	// Linux has no common event loop: the host lends its own, through the frame it gave the view
	// or through its application context. Without one the window could never answer.
	FUnknownPtr<Linux::IRunLoop> runLoop (plugFrame);
	if (!runLoop && controller)
		runLoop = controller->getHostContext ();
	if (!runLoop)
		return false;
	auto platformWindow = std::make_unique<X11::X11Frame> (*frame);
	auto* opened = platformWindow.get ();
	window = std::move (platformWindow);
	frame->open (parent, opened);
	return opened->open (reinterpret_cast<uintptr_t> (parent), runLoop);
#endif
}

tresult PLUGIN_API VST3Editor::removed ()
{
	if (!frame)
		return kResultFalse;
	if (delegate)
		delegate->willClose (this);
	closeFrame ();
	return Vst::EditorView::removed ();
}

void VST3Editor::closeFrame ()
{
	if (!frame)
		return;
	// The frame destroys the views (and with them the sub-controllers) before the bindings go;
	// the window goes once nothing can draw into it any more.
	ownMenu.frameClosed ();
	frame->close ();
	window.reset ();
	for (auto& [id, binding] : bindings)
		binding->detach ();
	bindings.clear ();
	frame->forget ();
	frame = nullptr;
}

CPoint VST3Editor::toFrameSize (const ViewRect& windowSize) const
{
	return CPoint (std::round (windowSize.getWidth () / contentScale), std::round (windowSize.getHeight () / contentScale));
}

ViewRect VST3Editor::toWindowSize (const CPoint& frameSize) const
{
	return ViewRect (0, 0, static_cast<int32> (std::round (frameSize.x * contentScale)),
	                 static_cast<int32> (std::round (frameSize.y * contentScale)));
}

tresult PLUGIN_API VST3Editor::checkSizeConstraint (ViewRect* newRect)
{
	if (!newRect)
		return kInvalidArgument;
	if (!description)
		return kResultFalse;
	const ViewRect smallest = toWindowSize (minSize);
	const ViewRect largest = toWindowSize (maxSize);
	const auto width = std::clamp<int32> (newRect->getWidth (), smallest.getWidth (), largest.getWidth ());
	const auto height = std::clamp<int32> (newRect->getHeight (), smallest.getHeight (), largest.getHeight ());
	newRect->right = newRect->left + width;
	newRect->bottom = newRect->top + height;
	return kResultTrue;
}

tresult PLUGIN_API VST3Editor::canResize ()
{
	return description && minSize != maxSize ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VST3Editor::onSize (ViewRect* newSize)
{
	if (!newSize)
		return kInvalidArgument;
	ViewRect size = *newSize;
	if (checkSizeConstraint (&size) != kResultTrue)
		return kResultFalse;
	rect = size;
	if (frame)
	{
		// The frame and its root take the new size; the views inside keep their places. Both
		// mark the same area, which the next redraw paints once.
		const CRect area (CPoint (), toFrameSize (size));
		frame->setViewSize (area);
		if (CView* root = frame->getView (0))
			root->setViewSize (area);
	}
	return kResultTrue;
}

tresult PLUGIN_API VST3Editor::setContentScaleFactor (ScaleFactor factor)
{
#if defined(_WIN32)
	if (!(factor >= kMinContentScale && factor <= kMaxContentScale))
		return kResultFalse;
	applyScale (factor);
	return kResultTrue;
#else
	(void)factor;
	return kResultFalse;
#endif
}

bool VST3Editor::setZoomFactor (double factor)
{
	if (!(factor >= kMinContentScale && factor <= kMaxContentScale))
		return false;
	applyScale (factor);
	return true;
}

std::optional<CPoint> VST3Editor::getWorkAreaSize () const
{
	if (window)
		return window->workAreaSize ();
	if (frame)
		return std::nullopt;
	return mainScreenWorkArea ();
}

void VST3Editor::applyScale (double factor)
{
	const double filtered = zoomFilter ? zoomFilter (factor) : factor;
	if (filtered >= kMinContentScale && filtered <= kMaxContentScale && filtered != contentScale)
	{
		const CPoint frameSize = toFrameSize (rect);
		contentScale = filtered;
		// The frame renders at the new scale and its window takes the new pixel size.
		if (frame)
			frame->setScaleFactor (contentScale);
		// The host answers a resize request with onSize; without a host frame the size is just
		// taken.
		ViewRect wanted = toWindowSize (frameSize);
		if (!plugFrame || plugFrame->resizeView (this, &wanted) != kResultTrue)
			rect = wanted;
	}
	if (zoomListener)
		zoomListener (contentScale);
}

tresult PLUGIN_API VST3Editor::onWheel (float distance)
{
	if (!frame)
		return kResultFalse;
	return frame->onWheel (frame->getLastMousePosition (), distance, CButtonState ()) ? kResultTrue : kResultFalse;
}

namespace {

// The SDK's key numbering (pluginterfaces/base/keycodes.h): modifiers, and the virtual keys of
// digits and letters, which are their ASCII codes from '0' on, counted from 128.
enum HostKeyModifier : int16
{
	kHostShiftKey = 1 << 0,
	kHostAlternateKey = 1 << 1,
	kHostCommandKey = 1 << 2,  // Ctrl on Windows and Linux, Command on a Mac
	kHostControlKey = 1 << 3,  // Ctrl on a Mac
};
constexpr int16 kFirstAsciiKey = 128;
constexpr int16 kLastAsciiKey = kFirstAsciiKey + ('Z' - '0');

/** A key as a host passes it, in the toolkit's terms: the SDK's Command key (the Ctrl key of
    Windows and Linux) is the toolkit's Control, and a digit or letter that comes as a virtual
    key alone becomes its character. */
VstKeyCode keyCodeOf (char16 key, int16 keyCode, int16 modifiers)
{
	VstKeyCode code;
	code.character = key;
	if (keyCode >= kFirstAsciiKey && keyCode <= kLastAsciiKey)
	{
		if (key == 0)
			code.character = '0' + (keyCode - kFirstAsciiKey);
	}
	else if (keyCode > 0 && keyCode < 256)
		code.virt = static_cast<uint8_t> (keyCode);
	if (modifiers & kHostShiftKey)
		code.modifier |= MODIFIER_SHIFT;
	if (modifiers & kHostAlternateKey)
		code.modifier |= MODIFIER_ALTERNATE;
	if (modifiers & kHostCommandKey)
		code.modifier |= MODIFIER_CONTROL;
	if (modifiers & kHostControlKey)
		code.modifier |= MODIFIER_COMMAND;
	return code;
}

} // namespace

tresult PLUGIN_API VST3Editor::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
	if (!frame)
		return kResultFalse;
	VstKeyCode code = keyCodeOf (key, keyCode, modifiers);
	return frame->onKeyDown (code) == 1 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VST3Editor::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
	if (!frame)
		return kResultFalse;
	VstKeyCode code = keyCodeOf (key, keyCode, modifiers);
	return frame->onKeyUp (code) == 1 ? kResultTrue : kResultFalse;
}

bool VST3Editor::openTextEntry (Vst::ParamID id)
{
	auto it = bindings.find (id);
	CTextEdit* edit = frame && it != bindings.end () ? it->second->textEdit () : nullptr;
	return edit && edit->beginTextEditing ();
}

bool VST3Editor::enterValueText (Vst::ParamID id, const std::string& utf8Text)
{
	if (!controller || !controller->getParameterObject (id))
		return false;
	std::u16string typed = encodeUTF16 (utf8Text);
	std::basic_string<Vst::TChar> units (typed.begin (), typed.end ());
	Vst::ParamValue normalized = 0.;
	if (controller->getParamValueByString (id, units.data (), normalized) != kResultOk || !std::isfinite (normalized))
		return false;
	performParameterEdit (id, std::clamp (normalized, 0., 1.));
	return true;
}

void VST3Editor::performParameterEdit (Vst::ParamID id, Vst::ParamValue normalized)
{
	if (!controller)
		return;
	const bool toHost = !delegate || !delegate->isPrivateParameter (id);
	if (toHost)
		controller->beginEdit (id);
	controller->setParamNormalized (id, normalized);
	if (toHost)
	{
		controller->performEdit (id, controller->getParamNormalized (id));
		controller->endEdit (id);
	}
}

void VST3Editor::openContextMenu (Vst::ParamID id, const CPoint& where, std::vector<ParameterMenuItem> more)
{
	Vst::Parameter* parameter = controller ? controller->getParameterObject (id) : nullptr;
	if (!parameter)
		return;
	const Vst::ParamValue defaultValue = parameter->getInfo ().defaultNormalizedValue;
	// Only a parameter with a value box takes typed values: a switch is offered no field.
	auto it = bindings.find (id);
	const bool takesTypedValue = it != bindings.end () && it->second->textEdit ();
	// The editor's own menu lives in the frame and goes with it: its items need not hold the
	// editor (which owns them).
	std::vector<ParameterMenuItem> ownItems;
	if (takesTypedValue)
		ownItems.push_back ({kEnterValueTitle, [this, id] { openTextEntry (id); }});
	ownItems.push_back ({kResetToDefaultTitle, [this, id, defaultValue] { performParameterEdit (id, defaultValue); }});
	ownItems.insert (ownItems.end (), more.begin (), more.end ());

	// The host's menu may run the actions after it closes: they hold the editor, and do nothing
	// once the frame they were offered in has gone.
	IPtr<VST3Editor> self (this);
	ParameterMenuActions actions;
	actions.resetToDefault = [self, id, defaultValue] {
		if (self->frame)
			self->performParameterEdit (id, defaultValue);
	};
	if (takesTypedValue)
		actions.enterValue = [self, id] { self->openTextEntry (id); };
	for (ParameterMenuItem& item : more)
		if (item.action)
			item.action = [self, shownIn = frame, action = std::move (item.action)] {
				if (self->frame && self->frame == shownIn)
					action ();
			};
	actions.more = std::move (more);
	const auto x = static_cast<UCoord> (std::lround (where.x * contentScale));
	const auto y = static_cast<UCoord> (std::lround (where.y * contentScale));
	if (popupParameterContextMenu (controller->getComponentHandler (), this, id, x, y, actions) || !frame)
		return;
	// No menu from the host: the same items in the editor's own menu.
	ownMenu.popup (*frame, where, std::move (ownItems),
	               [this, where] { return delegate ? delegate->createContextMenu (where, this) : nullptr; });
}

int32_t VST3Editor::controlModifierClicked (CControl* control, CButtonState buttons)
{
	ParameterBinding* binding = bindingFor (control);
	if (!binding || !frame || !buttons.isRightButton ())
		return 0;
	openContextMenu (binding->getID (), frame->getLastMousePosition ());
	return 1;
}

tresult PLUGIN_API VST3Editor::findParameter (int32 xPos, int32 yPos, Vst::ParamID& resultTag)
{
	if (!frame)
		return kResultFalse;
	const CPoint where (xPos, yPos);
	if (delegate && delegate->findParameter (where, resultTag, this))
		return kResultTrue;
	for (CView* view = frame->getViewAt (where, true); view && view != frame; view = view->getParentView ())
	{
		if (ParameterBinding* binding = bindingFor (dynamic_cast<CControl*> (view)))
		{
			resultTag = binding->getID ();
			return kResultTrue;
		}
	}
	return kResultFalse;
}

int32_t VST3Editor::getKnobMode () const
{
	return static_cast<int32_t> (Vst::EditController::getHostKnobMode ());
}

VST3Editor::ParameterBinding* VST3Editor::bindingFor (const CControl* control) const
{
	if (!control || control->getTag () < 0)
		return nullptr;
	auto it = bindings.find (static_cast<Vst::ParamID> (control->getTag ()));
	return it != bindings.end () && it->second->contains (control) ? it->second.get () : nullptr;
}

void VST3Editor::bindControl (CControl& control)
{
	if (control.getTag () < 0 || !controller)
		return;
	const auto id = static_cast<Vst::ParamID> (control.getTag ());
	Vst::Parameter* parameter = controller->getParameterObject (id);
	if (!parameter)
		return;
	auto& binding = bindings[id];
	if (!binding)
		binding = owned (new ParameterBinding (parameter));
	binding->addControl (control);
	if (auto* edit = dynamic_cast<CTextEdit*> (&control))
	{
		// Text confirmed as the box showed it is no edit: read back, the rounded text could move
		// the value.
		edit->setCommitFunction ([this, id, edit] (const std::string& text) {
			return text == edit->getDisplayText () || enterValueText (id, text);
		});
		// Tab moves from value box to value box.
		edit->setTabStop (true);
	}
	if (!control.getListener ())
		control.setListener (this);
}

void VST3Editor::valueChanged (CControl* control)
{
	ParameterBinding* binding = bindingFor (control);
	if (!binding)
		return;
	const Vst::ParamID id = binding->getID ();
	const Vst::ParamValue value = control->getValueNormalized ();
	controller->setParamNormalized (id, value);
	if (!delegate || !delegate->isPrivateParameter (id))
		controller->performEdit (id, value);
}

void VST3Editor::controlBeginEdit (CControl* control)
{
	ParameterBinding* binding = bindingFor (control);
	if (binding && (!delegate || !delegate->isPrivateParameter (binding->getID ())))
		controller->beginEdit (binding->getID ());
}

void VST3Editor::controlEndEdit (CControl* control)
{
	ParameterBinding* binding = bindingFor (control);
	if (binding && (!delegate || !delegate->isPrivateParameter (binding->getID ())))
		controller->endEdit (binding->getID ());
}

CView* VST3Editor::createView (const UIAttributes& attributes, const IUIDescription* uiDescription)
{
	const std::string* name = attributes.getAttributeValue ("custom-view-name");
	if (!name || !delegate)
		return nullptr;
	return delegate->createCustomView (name->c_str (), attributes, uiDescription, this);
}

CView* VST3Editor::verifyView (CView* view, const UIAttributes& attributes, const IUIDescription* uiDescription)
{
	if (auto* control = dynamic_cast<CControl*> (view))
		bindControl (*control);
	return delegate ? delegate->verifyView (view, attributes, uiDescription, this) : view;
}

IController* VST3Editor::createSubController (UTF8StringPtr name, const IUIDescription* uiDescription)
{
	return delegate ? delegate->createSubController (name, uiDescription, this) : nullptr;
}

} // namespace VSTGUI
