// The user manual names every text the editor shows on its controls, labels and menus, and names
// no control or menu entry the editor lacks.
//
// How the manual names them (docs/manual.md):
//   **bold**   a text the editor shows on a control, a label, a menu entry or a menu heading,
//              exactly as shown: **Freeze**, **▾**, **Switch MF2 off**, **100%**. Nothing else
//              is bold: keys, gestures and lead-ins are written in *italics*.
//   "quoted"   also names one, for the long ones (the hint line). Quotes carry messages and
//              other programs' texts too, so only bold names are checked against the editor.
// A text with a band in it counts as named when the manual names it for any one band.
//
// The texts come from where the editor takes them: the title and segment-names attributes of
// the editor's description, and the tables and constants the views and menus draw from. A view
// or menu that shows a new kind of text gives it such a home and adds it to editorTexts.
//
// Usage: manual_names MANUAL.md plug.uidesc
#include "editor/analyzerchoices.h"
#include "editor/edithistorycontroller.h"
#include "editor/kvanalyzerdisplay.h"
#include "editor/kvlevelmeters.h"
#include "editor/kvlistenbutton.h"
#include "editor/kvmatchpanel.h"
#include "editor/kvpresetbar.h"
#include "editor/kvpresetnotice.h"
#include "editor/kvresponsedisplay.h"
#include "presets/presetfolders.h"
#include "presets/presetlibrary.h"

#include "vstgui/plugin-bindings/parametercontextmenu.h"
#include "vstgui/uidescription/jsontree.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

/** One text the editor shows: any of its forms names it (one per band for a band's entry). */
struct Shown
{
	std::vector<std::string> forms;
	std::string where;
};

std::string readFile (const char* path)
{
	std::ifstream file (path, std::ios::binary);
	return file ? std::string (std::istreambuf_iterator<char> (file), {}) : std::string ();
}

std::string trimmed (const std::string& text)
{
	const size_t first = text.find_first_not_of (' ');
	return first == std::string::npos ? std::string () : text.substr (first, text.find_last_not_of (' ') - first + 1);
}

/** Every control's and label's title and every segment's name in the description. */
void addDescriptionTexts (const VSTGUI::JsonNode& node, std::vector<Shown>& shown)
{
	if (const VSTGUI::JsonNode* attributes = node.find ("attributes"))
	{
		if (const std::string* title = attributes->findString ("title"); title && !title->empty ())
			shown.push_back ({{*title}, "plug.uidesc"});
		if (const std::string* segments = attributes->findString ("segment-names"))
		{
			std::istringstream names (*segments);
			for (std::string name; std::getline (names, name, ',');)
				shown.push_back ({{trimmed (name)}, "plug.uidesc"});
		}
	}
	for (const auto& member : node.members)
		addDescriptionTexts (member.second, shown);
}

/** The texts of the views that draw their own and of the menus, after the description's. */
void addCodeTexts (std::vector<Shown>& shown)
{
	const auto add = [&shown] (const char* where, std::initializer_list<std::string> texts) {
		for (const std::string& text : texts)
			shown.push_back ({{text}, where});
	};
	add ("analyzer display", {KvAnalyzerDisplay::kSwitchTitle, KvAnalyzerDisplay::kChoicesTitle,
	                          KvAnalyzerDisplay::kFreezeTitle, KvAnalyzerDisplay::kOutputLegend,
	                          KvAnalyzerDisplay::kInputLegend});
	forEachChoice ([&add] (const char* heading, const auto& options, auto) {
		add ("analyzer menu", {heading});
		for (const auto& option : options)
			add ("analyzer menu", {option.label});
	});
	for (const char* title : KvMatchPanel::kPartTitles)
		add ("Match panel", {title});
	add ("Match panel", {KvMatchPanel::kFitLegend});
	add ("level meters", {KvLevelMeters::kMatchTitle, KvLevelMeters::kSideNames[0], KvLevelMeters::kSideNames[1],
	                      KvLevelMeters::kLoudnessCaption});
	add ("band column", {KvListenButton::kTitle});
	add ("preset bar", {KvPresetBar::kPreviousTitle, KvPresetBar::kNextTitle, KvPresetBar::kSaveAsEntry,
	                    PresetLibrary::kFactoryHeading});
	for (const auto& folders : {linuxPresetFolders ("/home/j"), windowsPresetFolders ("C:\\D", "C:\\P")})
		for (const PresetFolder& folder : folders)
			add ("preset menu", {folder.heading});
	add ("preset notice", {KvPresetNotice::kReplaceTitle, KvPresetNotice::kKeepTitle});
	add ("header", {EditHistoryController::kCopyTitles[0], EditHistoryController::kCopyTitles[1]});
	add ("context menu", {VSTGUI::kResetToDefaultTitle, VSTGUI::kEnterValueTitle});
	for (const bool state : {false, true})
	{
		Shown switchEntry {{}, "handle menu"};
		Shown listenEntry {{}, "handle menu"};
		for (int band = 0; band < kNumBands; ++band)
		{
			switchEntry.forms.push_back (KvResponseDisplay::switchMenuEntry (band, state));
			listenEntry.forms.push_back (KvResponseDisplay::listenMenuEntry (band, state));
		}
		shown.push_back (switchEntry);
		shown.push_back (listenEntry);
	}
}

/** The manual's prose as one line (a name may wrap): code left out, escapes undone. */
std::string prose (const std::string& markdown)
{
	std::istringstream lines (markdown);
	std::string text;
	bool inCode = false;
	for (std::string line; std::getline (lines, line);)
	{
		if (line.rfind ("```", 0) == 0)
			inCode = !inCode;
		else if (!inCode)
			text += line + " ";
	}
	text = std::regex_replace (text, std::regex ("`[^`]*`"), " ");
	text = std::regex_replace (text, std::regex ("\\\\([|*\\\\])"), "$1");
	return std::regex_replace (text, std::regex ("\\s+"), " ");
}

std::set<std::string> spans (const std::string& text, const char* pattern)
{
	std::set<std::string> found;
	const std::regex expression (pattern);
	for (auto match = std::sregex_iterator (text.begin (), text.end (), expression); match != std::sregex_iterator ();
	     ++match)
		found.insert (trimmed ((*match)[1]));
	return found;
}

/** Prints each problem; returns how many there are. */
int check (const std::vector<Shown>& shown, const std::string& markdown)
{
	const std::string text = prose (markdown);
	const std::set<std::string> bold = spans (text, "\\*\\*(.+?)\\*\\*");
	const std::set<std::string> quoted = spans (text, "\"([^\"]+)\"");
	int problems = 0;
	int checked = 0;
	std::set<std::string> known;
	for (const Shown& item : shown)
	{
		// A text shown in two places ("Match") is reported once.
		if (known.count (item.forms.front ()))
			continue;
		known.insert (item.forms.begin (), item.forms.end ());
		++checked;
		bool named = false;
		for (const std::string& form : item.forms)
			named = named || bold.count (form) || quoted.count (form);
		if (!named)
		{
			std::cout << "the editor shows \"" << item.forms.front () << "\" (" << item.where
			          << "); the manual never names it\n";
			++problems;
		}
	}
	for (const std::string& name : bold)
		if (!known.count (name))
		{
			std::cout << "the manual names **" << name << "**, which the editor does not show\n";
			++problems;
		}
	std::cout << "manual_names: " << checked << " texts of the editor, " << bold.size ()
	          << " bold names in the manual, " << problems << " problems\n";
	return problems;
}

} // namespace
} // namespace kv

int main (int argc, char** argv)
{
	if (argc != 3)
	{
		std::cerr << "usage: manual_names MANUAL.md plug.uidesc\n";
		return 2;
	}
	const std::string markdown = kv::readFile (argv[1]);
	const std::string description = kv::readFile (argv[2]);
	const auto tree =
	    VSTGUI::parseJsonTree (reinterpret_cast<const uint8_t*> (description.data ()), description.size ());
	if (markdown.empty () || !tree)
	{
		std::cerr << "manual_names: cannot read " << argv[1] << " or the description " << argv[2] << "\n";
		return 2;
	}
	std::vector<kv::Shown> shown;
	kv::addDescriptionTexts (*tree, shown);
	kv::addCodeTexts (shown);
	return kv::check (shown, markdown) == 0 ? 0 : 1;
}
