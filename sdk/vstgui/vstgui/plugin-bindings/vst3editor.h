// The editor of a VST3 edit controller, built from a description file.
#pragma once

#include "vstgui/lib/crect.h"
#include "vstgui/lib/vstguieditorinterface.h"
#include "vstgui/plugin-bindings/editormenu.h"
#include "vstgui/uidescription/icontroller.h"

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstplugview.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {

class IPlatformFrame;

/** Optional second base of an edit controller: the editor asks it about the parts of the
    description that it cannot serve alone. */
class VST3EditorDelegate
{
public:
	virtual ~VST3EditorDelegate () = default;

	virtual CView* createCustomView (UTF8StringPtr /*name*/, const UIAttributes& /*attributes*/,
	                                 const IUIDescription* /*description*/, VST3Editor* /*editor*/)
	{
		return nullptr;
	}
	virtual CView* verifyView (CView* view, const UIAttributes& /*attributes*/,
	                           const IUIDescription* /*description*/, VST3Editor* /*editor*/)
	{
		return view;
	}
	virtual bool findParameter (const CPoint& /*pos*/, Steinberg::Vst::ParamID& /*paramID*/,
	                            VST3Editor* /*editor*/)
	{
		return false;
	}
	virtual bool isPrivateParameter (const Steinberg::Vst::ParamID /*paramID*/) { return false; }
	virtual void didOpen (VST3Editor* /*editor*/) {}
	virtual void willClose (VST3Editor* /*editor*/) {}
	/** A menu for the editor's own context menu to list its items in (its look), where the host
	    offers none; null for a plain one. The editor owns it. */
	virtual COptionMenu* createContextMenu (const CPoint& /*pos*/, VST3Editor* /*editor*/)
	{
		return nullptr;
	}
	/** Returns a controller for the named part of the description; the editor owns it. */
	virtual IController* createSubController (UTF8StringPtr /*name*/, const IUIDescription* /*description*/,
	                                          VST3Editor* /*editor*/)
	{
		return nullptr;
	}
};

/** A platform type that attaches the editor without a window: the frame renders into its pixel
    buffer only, and the parent may be null. */
constexpr Steinberg::FIDString kPlatformTypeHeadless = "KvHeadless";

/** The editor view: builds the description's template into a frame when the host attaches it,
    shows the frame in a child window of the host's window (none for the headless type), serves
    as the root controller, and binds every control whose tag is a parameter of the edit
    controller to that parameter, both ways.

    Sizes that the host sees (getSize, onSize, checkSizeConstraint) are window pixels: the
    frame's size times the content scale, which only Windows hosts set. */
class VST3Editor : public Steinberg::Vst::EditorView,
                   public Steinberg::Vst::IParameterFinder,
                   public Steinberg::IPlugViewContentScaleSupport,
                   public IController,
                   public VSTGUIEditorInterface
{
public:
	/** Reads the description file (relative to the resource folder) at once; if it cannot be
	    read or lacks the template, the editor stays empty and attaching it fails. */
	VST3Editor (Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
	            UTF8StringPtr descriptionFile);
	~VST3Editor () override;

	CFrame* getFrame () const { return frame; }
	const UIDescription* getUIDescription () const { return description.get (); }
	VST3EditorDelegate* getDelegate () const { return delegate; }

	// IPlugView
	Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API removed () override;
	Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
	Steinberg::tresult PLUGIN_API canResize () override;
	Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;
	Steinberg::tresult PLUGIN_API onWheel (float distance) override;
	/** Keys a host forwards: kResultTrue only for a key the editor used, so that the host's own
	    shortcuts keep working (a text field in use takes the keys it types). */
	Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode,
	                                         Steinberg::int16 modifiers) override;
	Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode,
	                                       Steinberg::int16 modifiers) override;

	/** Windows: the host's scale, which the editor takes as its zoom (through the zoom filter).
	    Elsewhere the host's own scaling applies and the factor is refused. */
	Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

	/** The editor draws at this zoom factor (0.5 to 4, after the zoom filter) and asks the
	    host for the matching window size; before attaching, the size the host asks for
	    follows at once. False for a factor out of range. */
	bool setZoomFactor (double factor);
	double getZoomFactor () const { return contentScale; }
	/** What becomes of every zoom asked for (the host's scale, setZoomFactor) before it is
	    applied: the plug-in may limit it to what fits the screen. */
	void setZoomFilter (std::function<double (double wanted)> filter) { zoomFilter = std::move (filter); }
	/** Called with the zoom after every request, changed or not (one listener; an empty
	    function removes it). */
	void setZoomListener (std::function<void (double zoom)> listener) { zoomListener = std::move (listener); }
	/** The editor's size in units, which zoom 1 shows one to one. */
	CPoint getUnzoomedSize () const { return toFrameSize (rect); }
	/** The size in pixels of the work area of the screen that shows the editor's window, or of
	    the main screen before the editor is attached; empty when headless or unknown. */
	std::optional<CPoint> getWorkAreaSize () const;

	/** Opens the text field of the parameter's value box, holding the value's text; false when
	    the editor shows no value box for it. */
	bool openTextEntry (Steinberg::Vst::ParamID id);
	/** Converts typed text with the controller's getParamValueByString and applies it as one
	    edit; false, changing nothing, when the controller refuses the text. */
	bool enterValueText (Steinberg::Vst::ParamID id, const std::string& utf8Text);
	/** The context menu for the parameter at a point of the frame: the host's menu with the
	    editor's items ("Reset to default", "Enter value…" where the editor shows a value box for
	    the parameter, then the view's own items); where the host offers none, the editor's own
	    menu of these items. */
	void openContextMenu (Steinberg::Vst::ParamID id, const CPoint& where,
	                      std::vector<ParameterMenuItem> more = {});
	/** The editor's own menu, open or not (for hosts without menus). */
	const EditorMenu& getOwnMenu () const { return ownMenu; }
	/** Sets the parameter as one edit (beginEdit, performEdit, endEdit), showing it at once. */
	void performParameterEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);

	/** The parameter at a point of the view: the delegate's answer first, else the bound control
	    under the point. */
	Steinberg::tresult PLUGIN_API findParameter (Steinberg::int32 xPos, Steinberg::int32 yPos,
	                                             Steinberg::Vst::ParamID& resultTag) override;

	// IController: the root controller of the description.
	void valueChanged (CControl* control) override;
	void controlBeginEdit (CControl* control) override;
	void controlEndEdit (CControl* control) override;
	/** A right click on a bound control opens its context menu. */
	int32_t controlModifierClicked (CControl* control, CButtonState buttons) override;
	CView* createView (const UIAttributes& attributes, const IUIDescription* description) override;
	CView* verifyView (CView* view, const UIAttributes& attributes, const IUIDescription* description) override;
	IController* createSubController (UTF8StringPtr name, const IUIDescription* description) override;

	// VSTGUIEditorInterface: the host's knob mode.
	int32_t getKnobMode () const override;

	DEFINE_INTERFACES
		DEF_INTERFACE (Steinberg::Vst::IParameterFinder)
		DEF_INTERFACE (Steinberg::IPlugViewContentScaleSupport)
	END_DEFINE_INTERFACES (Steinberg::Vst::EditorView)
	REFCOUNT_METHODS (Steinberg::Vst::EditorView)

private:
	class ParameterBinding;

	ParameterBinding* bindingFor (const CControl* control) const;
	void bindControl (CControl& control);
	/** Opens the frame in a new child window of parent; false when the window cannot be made. */
	bool openWindow (void* parent);
	void closeFrame ();
	/** Draws at the filtered factor, asks the host for the window size that goes with it and
	    tells the zoom listener. */
	void applyScale (double factor);
	/** Frame pixels of a window size at the present content scale, and back. */
	CPoint toFrameSize (const Steinberg::ViewRect& windowSize) const;
	Steinberg::ViewRect toWindowSize (const CPoint& frameSize) const;

	std::unique_ptr<UIDescription> description;
	std::string templateName;
	VST3EditorDelegate* delegate {nullptr};
	CFrame* frame {nullptr};
	std::unique_ptr<IPlatformFrame> window;
	double contentScale {1.};
	std::function<double (double)> zoomFilter;
	std::function<void (double)> zoomListener;
	CPoint minSize;
	CPoint maxSize;
	std::map<Steinberg::Vst::ParamID, Steinberg::IPtr<ParameterBinding>> bindings;
	EditorMenu ownMenu;
};

} // namespace VSTGUI
