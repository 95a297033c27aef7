/*
 * Shows the controller's preset status as a rounded panel: either a timed message of up to two
 * lines or the replace question with Replace and Keep buttons. update reads the status on each
 * controller notification and on every idle tick, and returns early when the lines, mode, problem
 * flag and visibility already match. When the content changes it sets the buttons, mouse input,
 * height, visibility and keyboard focus together, then redraws the old and new area. Answers from
 * the buttons or the keys go back through answerReplace.
 */
#include "editor/kvpresetnotice.h"

#include "controller/plugcontroller.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextbutton.h"
#include "vstgui/lib/vstkeycode.h"


namespace kv {

using namespace VSTGUI;

namespace {

// A message panel is 8 + 18 + 18 + 8 = 52 units tall; the question adds a 6-unit gap and a 22-unit
// button row, 80 in all.
constexpr CCoord kPadding = 8.;
constexpr CCoord kLineHeight = 18.;
constexpr CCoord kButtonWidth = 72.;
constexpr CCoord kButtonHeight = 22.;
constexpr CCoord kGap = 6.;
constexpr CCoord kMessageHeight = 2. * kPadding + 2. * kLineHeight;
constexpr CCoord kQuestionHeight = kMessageHeight + kGap + kButtonHeight;

// Always returns at least one line: an empty string gives one empty line, "a\nb" gives "a" and
// "b", and a trailing newline adds a final empty line.
std::vector<std::string> splitLines (const std::string& text)
{
	std::vector<std::string> result;
	std::size_t start = 0;
	for (std::size_t end = text.find ('\n'); ; end = text.find ('\n', start))
	{
		result.push_back (text.substr (start, end == std::string::npos ? std::string::npos : end - start));
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return result;
}

} // namespace

KvPresetNotice::KvPresetNotice (const CRect& size, PlugController& controller, const KvPresetBar::Style& style)
: CViewContainer (size), controller (controller), style (style),
  listener (Steinberg::owned (new ChangeListener ([this] { update (); })))
{
	replace = makePresetButton (kReplaceTitle, style, this, style.font);
	keep = makePresetButton (kKeepTitle, style, this, style.font);
	for (CView* view : std::initializer_list<CView*> {replace, keep})
		if (view)
			addView (view);
	// Starts hidden; the first update decides what shows.
	setVisible (false);
	layout ();
	controller.addDependent (listener);
}

KvPresetNotice::~KvPresetNotice () noexcept = default;

void KvPresetNotice::beforeDelete ()
{
	controller.removeDependent (listener);
	replace = keep = nullptr;
	CViewContainer::beforeDelete ();
}

void KvPresetNotice::setViewSize (const CRect& newSize, bool doInvalid)
{
	CViewContainer::setViewSize (newSize, doInvalid);
	layout ();
}

void KvPresetNotice::layout ()
{
	// The buttons sit under the two lines, Keep (the safe answer) on the right.
	const CCoord width = getViewSize ().getWidth ();
	// The button row's top is 8 + 36 + 6 = 50; with a width of 300, Keep spans x 220 to 292 and
	// Replace 142 to 214.
	const CCoord top = kPadding + 2. * kLineHeight + kGap;
	if (keep)
		keep->setViewSize (CRect (width - kPadding - kButtonWidth, top, width - kPadding, top + kButtonHeight));
	if (replace)
		replace->setViewSize (CRect (width - kPadding - 2. * kButtonWidth - kGap, top,
		                             width - kPadding - kButtonWidth - kGap, top + kButtonHeight));
}

bool KvPresetNotice::attached (CView* parent)
{
	const bool result = CViewContainer::attached (parent);
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	update ();
	return result;
}

void KvPresetNotice::onIdle ()
{
	// The message goes when its time is up.
	update ();
}

void KvPresetNotice::update ()
{
	const PlugController::PresetStatus& status = controller.getPresetStatus ();
	// The question takes precedence over any message.
	const bool nowAsking = !status.question.empty ();
	// A message counts only until its end time; after that the idle poll finds nothing to show and
	// hides the panel.
	const bool showing = !status.message.empty () && std::chrono::steady_clock::now () < status.messageEnds;
	std::vector<std::string> nowLines;
	if (nowAsking)
		nowLines = {"A preset of this name exists. Replace it?", status.question};
	else if (showing)
		nowLines = splitLines (status.message);
	// The visibility check makes a panel whose shown state disagrees with its lines go through the
	// rest even when the content matches.
	if (nowLines == lines && nowAsking == asking && problem == status.messageIsProblem && isVisible () == !nowLines.empty ())
		return;
	lines = nowLines;
	asking = nowAsking;
	// The warning colour applies to messages only, never to the question.
	problem = status.messageIsProblem && !asking;
	if (replace)
		replace->setVisible (asking);
	if (keep)
		keep->setVisible (asking);
	// A message lets clicks through to the display beneath; only the question takes them, and
	// only the question needs the room of the buttons.
	setMouseEnabled (asking);
	const CRect before = getViewSize ();
	CRect after = before;
	// Only the height changes; the panel's top edge stays put.
	after.setHeight (asking ? kQuestionHeight : kMessageHeight);
	if (after != before)
		setViewSize (after);
	setVisible (!lines.empty ());
	CFrame* frame = getFrame ();
	// The question takes keyboard focus so onKeyDown receives Enter and Escape; otherwise focus is
	// released only if this panel holds it.
	if (frame && asking)
		frame->setFocusView (this);
	else if (frame && frame->getFocusView () == this)
		frame->setFocusView (nullptr);
	invalid ();
	// The union of the old and new size lets the parent redraw the strip a shrinking panel
	// uncovers.
	if (CView* parent = getParentView ())
		parent->invalidRect (CRect (before).unite (after));
}

int32_t KvPresetNotice::onKeyDown (VstKeyCode& keyCode)
{
	// Enter takes the safe answer, as Escape does: the file stays as it is.
	if (!asking || (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER && keyCode.virt != VKEY_ESCAPE))
		return -1;
	controller.answerReplace (false);
	return 1;
}

void KvPresetNotice::valueChanged (CControl* control)
{
	// The buttons act on release inside, with their value at the top.
	if (!control || control->getValueNormalized () < 0.5f)
		return;
	if (control == replace)
		controller.answerReplace (true);
	else if (control == keep)
		controller.answerReplace (false);
}

void KvPresetNotice::drawBackgroundRect (CDrawContext* context, const CRect&)
{
	const CRect& size = getViewSize ();
	context->setLineWidth (1.);
	context->setFillColor (style.well);
	context->setFrameColor (problem ? style.warn : style.accent);
	context->drawRoundRect (size, 4., kDrawFilledAndStroked);
	context->setFont (style.font);
	const CCoord width = size.getWidth () - 2. * kPadding;
	// At most two lines are drawn, each shortened by fitString to the width inside the padding;
	// under a problem only the first line turns the warning colour.
	for (std::size_t i = 0; i < lines.size () && i < 2; ++i)
	{
		const CCoord top = size.top + kPadding + static_cast<CCoord> (i) * kLineHeight;
		context->setFontColor (i == 0 && problem ? style.warn : style.text);
		context->drawString (context->fitString (lines[i], width),
		                     CRect (size.left + kPadding, top, size.right - kPadding, top + kLineHeight), kLeftText);
	}
}

} // namespace kv
