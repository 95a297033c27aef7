// A veil over a band's column (the description's custom view "BandShade"): while the band is
// switched off, its knobs, value boxes and listen button are drawn dimmed, so that the column
// reads as out of play at a glance, not only its switch. It takes no mouse: everything beneath
// works as before.
#pragma once

#include "editor/changelistener.h"

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cview.h"

#include "base/source/fobject.h"

namespace kv {

class PlugController;

class KvBandShade : public VSTGUI::CView
{
public:
	/** The veil: the column's own colour, mostly opaque. */
	KvBandShade (const VSTGUI::CRect& size, PlugController& controller, int band, const VSTGUI::CColor& veil);

	/** Whether the band is switched off, so that the veil shows. */
	bool isShading () const;

	//--- CView
	void draw (VSTGUI::CDrawContext* context) override;

protected:
	~KvBandShade () noexcept override;

private:
	void followSwitch ();

	PlugController& controller;
	const int band;
	const VSTGUI::CColor veil;
	Steinberg::IPtr<ChangeListener> listener;
	// The switch parameter listened to, held so that the veil leaves exactly it even after the
	// controller has ended (and dropped its parameters) while the editor was still open.
	Steinberg::IPtr<Steinberg::FObject> watched;
	bool shownShading = false;
};

} // namespace kv
