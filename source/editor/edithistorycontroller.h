// The header's undo, redo, A | B and Copy (the description's sub-controller "EditHistory",
// controls tagged "Undo", "Redo", "CompareAB" and "CompareCopy"): each calls the controller,
// the undo and redo buttons grey when there is nothing to do, the A | B switch shows the
// letter that plays, and Copy shows its direction ("A → B" while A plays) and confirms in the
// preset notice what it copied. (The keys for undo and redo are the controller's keyboard hook.)
#pragma once

#include "editor/changelistener.h"

#include "vstgui/uidescription/icontroller.h"

namespace VSTGUI {
class CSegmentButton;
class CTextButton;
} // namespace VSTGUI

namespace kv {

class PlugController;

/** The control tags of the header's history and compare controls (above every parameter's). */
namespace HistoryTags {
constexpr int32_t kUndo = 1001;
constexpr int32_t kRedo = 1002;
constexpr int32_t kCompareAB = 1003;
constexpr int32_t kCompareCopy = 1004;
} // namespace HistoryTags

class EditHistoryController : public VSTGUI::IController
{
public:
	/** The copy button's title while A plays and while B plays. */
	static constexpr const char* kCopyTitles[2] = {"A \u2192 B", "B \u2192 A"};

	explicit EditHistoryController (PlugController& controller);
	~EditHistoryController () override;

	EditHistoryController (const EditHistoryController&) = delete;
	EditHistoryController& operator= (const EditHistoryController&) = delete;

	//--- IController
	void valueChanged (VSTGUI::CControl* control) override;
	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription* description) override;

private:
	void update ();

	PlugController& controller;
	Steinberg::IPtr<ChangeListener> listener;
	VSTGUI::CTextButton* undoButton = nullptr;
	VSTGUI::CTextButton* redoButton = nullptr;
	VSTGUI::CTextButton* copyButton = nullptr;
	VSTGUI::CSegmentButton* compareSwitch = nullptr;
};

} // namespace kv
