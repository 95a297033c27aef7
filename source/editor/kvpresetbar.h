// The preset bar in the editor's header (the description's custom view "PresetBar"): the
// current preset's name with a mark while it is modified (a long name ends in "…" before the
// mark), previous and next arrows, the menu of factory and folder presets with "Save as…" and a
// text field for the new preset's name. What went wrong, and the question before a file is
// replaced, show in the notice over the display (KvPresetNotice).
#pragma once

#include "editor/changelistener.h"
#include "presets/presetlibrary.h"

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cviewcontainer.h"

#include <string>
#include <vector>

namespace VSTGUI {
class CTextButton;
class CTextEdit;
} // namespace VSTGUI

namespace kv {

class PlugController;

class KvPresetBar : public VSTGUI::CViewContainer,
                    public VSTGUI::IControlListener,
                    public VSTGUI::IOptionMenuListener
{
public:
	struct Style
	{
		VSTGUI::CFontDesc font;
		VSTGUI::CFontDesc smallFont;
		VSTGUI::CColor text {220, 224, 230, 255};
		VSTGUI::CColor dim {140, 147, 158, 255};
		VSTGUI::CColor well {21, 23, 27, 255};
		VSTGUI::CColor frame {58, 64, 74, 255};
		VSTGUI::CColor accent {240, 169, 59, 255};
		VSTGUI::CColor edit {50, 57, 68, 255};
		VSTGUI::CColor selection {61, 111, 168, 255};
		VSTGUI::CColor warn {226, 87, 76, 255};
	};
	/** Marks a modified preset's name. */
	static constexpr const char* kModifiedMark = " *";
	/** The arrows' titles and the menu's first entry. */
	static constexpr const char* kPreviousTitle = "\u25C0";
	static constexpr const char* kNextTitle = "\u25B6";
	static constexpr const char* kSaveAsEntry = "Save as\u2026";

	KvPresetBar (const VSTGUI::CRect& size, PlugController& controller, const Style& style);

	/** The name as the bar shows it, whole: "No preset" before any, the mark while modified. */
	std::string shownName () const;
	VSTGUI::COptionMenu* getMenu () const { return menu; }
	/** Opens the name field for "Save as…". */
	void beginSaveAs ();

	//--- CView
	void setViewSize (const VSTGUI::CRect& newSize, bool doInvalid = true) override;
	bool attached (VSTGUI::CView* parent) override;
	void onIdle () override;

	//--- IControlListener, IOptionMenuListener
	void valueChanged (VSTGUI::CControl* control) override;
	void onOptionMenuPrePopup (VSTGUI::COptionMenu* menu) override;

protected:
	~KvPresetBar () noexcept override;
	/** The children go before the destructor runs: the menu and the controller forget this
	    bar first. */
	void beforeDelete () override;

private:
	struct MenuAction
	{
		bool saveAs = false;
		bool load = false;
		PresetEntry entry;
	};
	void layout ();
	/** The shown preset's name, "No preset" for none, without the mark. */
	std::string presetName () const;
	void fillMenu ();
	void update ();
	/** What the name field's Enter does: save, or ask before replacing; a refused name keeps
	    the field open. */
	bool commitName (const std::string& typed);

	PlugController& controller;
	Style style;
	Steinberg::IPtr<ChangeListener> listener;
	std::vector<Steinberg::IPtr<Steinberg::FObject>> watchedParameters;
	VSTGUI::CTextButton* previous = nullptr;
	VSTGUI::CTextButton* next = nullptr;
	VSTGUI::COptionMenu* menu = nullptr;
	VSTGUI::CTextEdit* nameField = nullptr;
	std::vector<MenuAction> actions;
	std::string proposedName;
	/** The menu opens again to show a finished scan; that opening starts none. */
	bool reopeningMenu = false;
};

/** Gives a menu the bar's look: the preset menu's, and the editor's own context menu's. */
void styleMenu (VSTGUI::COptionMenu& menu, const KvPresetBar::Style& style);
/** A text button in the preset bar's colours (the bar's arrows, the notice's answers). */
VSTGUI::CTextButton* makePresetButton (const std::string& title, const KvPresetBar::Style& style,
                                       VSTGUI::IControlListener* listener, const VSTGUI::CFontDesc& font);

} // namespace kv
