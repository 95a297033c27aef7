// The "listen" button of a band's column: while it is held, the processor plays only the band's
// region. It lights in the band's colour while the band is heard (from this button or a handle
// of the response display), and greys where no processor is connected to hear the request.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/cview.h"

#include "editor/changelistener.h"

namespace kv {

class PlugController;

class KvListenButton : public VSTGUI::CView
{
public:
	struct Style
	{
		VSTGUI::CColor band;
		VSTGUI::CColor frame {58, 64, 74, 255};
		VSTGUI::CColor text {139, 147, 158, 255};
		VSTGUI::CColor background {21, 23, 27, 255};
		VSTGUI::CFontDesc font {VSTGUI::CFontDesc::kDefaultFontName, 10.};
	};

	KvListenButton (const VSTGUI::CRect& size, PlugController& controller, int band, const Style& style);

	/** The button's text, drawn in the style's font. */
	static constexpr const char* kTitle = "listen";

	int getBand () const { return band; }
	const VSTGUI::CFontDesc& getFont () const { return style.font; }
	/** True while the band is heard on its own. */
	bool isLit () const;

	//--- CView
	void draw (VSTGUI::CDrawContext* context) override;
	VSTGUI::CMouseEventResult onMouseDown (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseUp (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseCancel () override;
	/** Where no processor hears the request, the hint line says why while the pointer is here. */
	VSTGUI::CMouseEventResult onMouseMoved (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseExited (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

	/** What the hint line says over a greyed button. */
	static constexpr const char* kUnavailableNote =
	    "listening needs a host that connects the plug-in's processor and controller";

protected:
	~KvListenButton () noexcept override;

private:
	/** Redraws the button when the controller's change alters what it shows. */
	void followController ();

	/** Ends the listening this button started. */
	void letGo ();
	/** Takes back the note this button put on the hint line. */
	void clearNote ();

	PlugController& controller;
	int band;
	Style style;
	Steinberg::IPtr<ChangeListener> listener;
	bool held = false;
	bool showsNote = false;
	// What the last draw showed.
	bool shownLit = false;
	bool shownAvailable = false;
};

} // namespace kv
