// The editor's hint line: the description's hint, or, while one is set, the controller's editor
// note (why something the pointer is on does not work here, say); nothing while the about text,
// which shares its row, shows.
#pragma once

#include "vstgui/lib/controls/ctextlabel.h"

#include "editor/changelistener.h"

namespace kv {

class PlugController;

class KvHintLine : public VSTGUI::CTextLabel
{
public:
	KvHintLine (const VSTGUI::CRect& size, PlugController& controller);

	//--- CView
	bool attached (VSTGUI::CView* parent) override;

protected:
	~KvHintLine () noexcept override;

private:
	void showNoteOrHint ();

	PlugController& controller;
	Steinberg::IPtr<ChangeListener> listener;
	VSTGUI::UTF8String hint;  // the description's text, taken when the line is attached
};

} // namespace kv
