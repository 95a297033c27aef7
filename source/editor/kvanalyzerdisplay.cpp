#include "editor/kvanalyzerdisplay.h"

#include "editor/editorsettings.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/coptionmenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>

namespace kv {

using namespace VSTGUI;

namespace {

const CColor kOutputFill {86, 140, 200, 96};
const CColor kInputLine {205, 210, 218, 150};
const CColor kSwitchOn {86, 140, 200, 220};
const CColor kSwitchOff {58, 64, 74, 255};
const CColor kNoteText {139, 147, 158, 255};
const CColor kSwitchText {221, 225, 230, 255};
constexpr double kScaleStepDb = 20.0;
constexpr const char* kUnavailable = "Analyzer unavailable";
constexpr CCoord kButtonGap = 4.;
constexpr CCoord kChoicesButtonWidth = 18.;
constexpr CCoord kFreezeWidth = 44.;
// The legend's entries: a swatch and a word each.
constexpr CCoord kOutputLegendWidth = 56.;
constexpr CCoord kInputLegendWidth = 50.;

CFontDesc noteFont ()
{
	return CFontDesc (CFontDesc::kDefaultFontName, 10.);
}

/** A small switch of the corner's row: lit while on. */
void drawSwitch (CDrawContext& context, const CRect& area, const std::string& text, bool lit)
{
	context.setFillColor (lit ? kSwitchOn : kSwitchOff);
	context.drawRoundRect (area, 3., kDrawFilled);
	context.setFontColor (lit ? kSwitchText : kNoteText);
	context.drawString (text, area);
}

/** The menu's entries for one choice: its heading, then its options, the one in force checked. */
template <typename Choice, size_t count, typename Choose>
void addChoice (std::vector<ParameterMenuItem>& items, const char* heading,
                const std::array<ChoiceOption<Choice>, count>& options, Choice current, const Choose& choose)
{
	items.push_back ({heading, {}, CMenuItem::kTitle});
	for (const ChoiceOption<Choice>& option : options)
		items.push_back ({option.label, [choose, choice = option.choice] { choose (choice); },
		                  option.choice == current ? int32_t (CMenuItem::kChecked) : 0});
}

} // namespace

KvAnalyzerDisplay::KvAnalyzerDisplay (const CRect& size, PlugController& controller,
                                      const ResponseDisplayStyle& style, std::shared_ptr<AnalyzerFeed> feed,
                                      std::string settingsPath)
: KvResponseDisplay (size, controller, style), feed (std::move (feed)), settingsPath (std::move (settingsPath)),
  clock (AnalyzerPacing::steadySeconds)
{
	setBehindCurveLayer ([this] (CDrawContext& context, const ResponseAxes& axes) { drawSpectrum (context, axes); });
	if (!this->settingsPath.empty ())
		choices = readEditorSettings (this->settingsPath).analyzer;
	if (this->feed)
		this->feed->setSpectrumSettings (spectrumSettingsFor (choices));
}

KvAnalyzerDisplay::~KvAnalyzerDisplay () noexcept
{
	releaseMenuList ();
	if (viewing)
		feed->removeViewer ();
}

bool KvAnalyzerDisplay::attached (CView* parent)
{
	if (!KvResponseDisplay::attached (parent))
		return false;
	if (CFrame* frame = getFrame ())
		frame->registerIdleView (this);
	updateViewing ();
	return true;
}

bool KvAnalyzerDisplay::removed (CView* parent)
{
	if (CFrame* frame = getFrame ())
		frame->unregisterIdleView (this);
	releaseMenuList ();
	const bool result = KvResponseDisplay::removed (parent);
	updateViewing ();
	return result;
}

void KvAnalyzerDisplay::setAnalyzerShown (bool state)
{
	if (shown == state)
		return;
	shown = state;
	// Shown again: the next draw reads the levels afresh rather than those taken before.
	columnHz.clear ();
	updateViewing ();
	invalid ();
}

void KvAnalyzerDisplay::updateViewing ()
{
	// While switched off, closed or in a hidden window (a minimised host), nothing is analysed
	// for this display: the meters and a learner still drain the ring, and the processor
	// copies nothing for it alone.
	const CFrame* frame = getFrame ();
	const bool wanted = shown && isAttached () && feed && frame && frame->isWindowShown ();
	if (wanted == viewing)
		return;
	viewing = wanted;
	if (viewing)
		feed->addViewer ();
	else
		feed->removeViewer ();
}

void KvAnalyzerDisplay::setPacingClock (std::function<double ()> seconds)
{
	clock = std::move (seconds);
}

void KvAnalyzerDisplay::onIdle ()
{
	updateViewing ();
	if (!viewing)
		return;
	if (feed->update ())
		newAnalysis = true;
	takeFrame ();
}

void KvAnalyzerDisplay::readLevels (std::vector<float>& input, std::vector<float>& output) const
{
	input.resize (columnHz.size ());
	output.resize (columnHz.size ());
	const SpectrumAnalyzer& analyzer = feed->analyzer ();
	analyzer.readCurve (SpectrumChannel::input, columnHz.data (), columnHz.size (), input.data ());
	analyzer.readCurve (SpectrumChannel::output, columnHz.data (), columnHz.size (), output.data ());
}

void KvAnalyzerDisplay::takeFrame ()
{
	// Columns come from a draw; until the first one, that draw reads the levels itself.
	const CFrame* frame = getFrame ();
	if (!newAnalysis || columnHz.empty () || !frame || !pacing.shouldLook (clock (), frame->isWindowShown ()))
		return;
	newAnalysis = false;
	readLevels (nextInputDb, nextOutputDb);
	const double dbPerPixel = (kHighestDb - kLowestDb) * pixelWidth / drawnAxes.height ();
	const size_t columns = columnHz.size ();
	if (!AnalyzerPacing::changedVisibly (inputDb.data (), nextInputDb.data (), columns, dbPerPixel, kLowestDb,
	                                     kHighestDb) &&
	    !AnalyzerPacing::changedVisibly (outputDb.data (), nextOutputDb.data (), columns, dbPerPixel, kLowestDb,
	                                     kHighestDb))
		return;
	invalidMovedSpectrum ();
	inputDb.swap (nextInputDb);
	outputDb.swap (nextOutputDb);
}

void KvAnalyzerDisplay::invalidMovedSpectrum ()
{
	// Where the taken levels (inputDb, outputDb) and the next ones draw alike, no pixel changes:
	// only the rows between the highest and the lowest edge that moves are drawn again, across
	// the plot. One area, since each costs a pass over the curve, handles and texts.
	const ResponseAxes& axes = drawnAxes;
	CCoord top = axes.bottom;
	CCoord bottom = axes.top;
	// Between two edges, or the union of two spans.
	auto include = [&top, &bottom] (CCoord wasTop, CCoord wasBottom, CCoord isTop, CCoord isBottom) {
		if (wasTop == isTop && wasBottom == isBottom)
			return;
		top = std::min ({top, wasTop, isTop});
		bottom = std::max ({bottom, wasBottom, isBottom});
	};
	for (size_t column = 0; column < columnHz.size (); ++column)
	{
		if (showsOutput (choices.sides))
		{
			const CCoord was = yForLevel (axes, outputDb[column]);
			const CCoord is = yForLevel (axes, nextOutputDb[column]);
			include (was, was, is, is);
		}
		if (showsInput (choices.sides) && column > 0)
		{
			const auto was = inputLineSpan (axes, inputDb, column);
			const auto is = inputLineSpan (axes, nextInputDb, column);
			include (was.first, was.second, is.first, is.second);
		}
	}
	// A unit more each way: what the edges' blended pixels reach. The spectrum is drawn clipped
	// to the plot.
	const CRect plot (axes.left, axes.top, axes.right, axes.bottom);
	if (top <= bottom)
		invalidRect (CRect (axes.left, top - 1., axes.right, bottom + 1.).bound (plot));
}

std::string KvAnalyzerDisplay::analyzerNote () const
{
	if (!shown)
		return {};
	if (!isAnalyzerAvailable ())
		return kUnavailable;
	return tiltText (optionFor (kTiltOptions, choices.tilt).value);
}

CRect KvAnalyzerDisplay::switchRect ()
{
	const ResponseAxes& axes = getAxes ();
	return CRect (axes.left + 6., axes.top + 5., axes.left + 66., axes.top + 20.);
}

CRect KvAnalyzerDisplay::choicesButtonRect ()
{
	if (!showsControls ())
		return {};
	const CRect toggle = switchRect ();
	return CRect (toggle.right + kButtonGap, toggle.top, toggle.right + kButtonGap + kChoicesButtonWidth, toggle.bottom);
}

CRect KvAnalyzerDisplay::freezeRect ()
{
	const CRect button = choicesButtonRect ();
	if (button.isEmpty ())
		return {};
	return CRect (button.right + kButtonGap, button.top, button.right + kButtonGap + kFreezeWidth, button.bottom);
}

void KvAnalyzerDisplay::setAnalyzerChoices (const AnalyzerChoices& newChoices)
{
	if (newChoices == choices)
		return;
	choices = newChoices;
	if (feed)
		feed->setSpectrumSettings (spectrumSettingsFor (choices));
	if (!settingsPath.empty ())
	{
		EditorSettings settings = readEditorSettings (settingsPath);
		settings.analyzer = choices;
		writeEditorSettings (settingsPath, settings);
	}
	// The levels taken were read with the old choices (a tilt, a restarted analysis): take them
	// again now, since a frozen or quiet analyzer brings no new frame.
	if (!columnHz.empty ())
		readLevels (inputDb, outputDb);
	invalid ();
}

void KvAnalyzerDisplay::setFrozen (bool state)
{
	if (!feed || state == feed->isFrozen ())
		return;
	feed->setFrozen (state);
	invalid ();
}

std::vector<ParameterMenuItem> KvAnalyzerDisplay::choicesMenuItems ()
{
	std::vector<ParameterMenuItem> items;
	const auto change = [this] (auto member) {
		return [this, member] (auto choice) {
			AnalyzerChoices changed = choices;
			changed.*member = choice;
			setAnalyzerChoices (changed);
		};
	};
	forEachChoice ([&] (const char* heading, const auto& options, auto member) {
		addChoice (items, heading, options, choices.*member, change (member));
	});
	return items;
}

bool KvAnalyzerDisplay::openChoicesMenu ()
{
	CFrame* frame = getFrame ();
	const CRect button = choicesButtonRect ();
	if (!frame || button.isEmpty ())
		return false;
	const bool shownMenu = menu.popup (*frame, translateToFrame (CPoint (button.left, button.bottom)), choicesMenuItems (), menuMaker);
	if (COptionMenu* list = menu.getMenu (); list != menuList)
	{
		if (list)
			list->remember ();
		if (menuList)
			menuList->forget ();
		menuList = list;
	}
	return shownMenu;
}

void KvAnalyzerDisplay::releaseMenuList ()
{
	// A closing frame may let go of the list before this display: the reference keeps it for
	// this, and without a listener it never calls the menu that is going with the display.
	if (menuList)
	{
		menuList->closePopup ();
		menuList->setListener (nullptr);
		menuList->forget ();
		menuList = nullptr;
	}
	menu.frameClosed ();
}

float KvAnalyzerDisplay::outputLevelAt (int column) const
{
	// The pixel column under the centre of the axes' column.
	const double x = drawnAxes.left + column + 0.5;
	const double pixel = std::floor ((x - firstPixelX) / pixelWidth);
	return column >= 0 && pixel >= 0.0 && pixel < double (outputDb.size ()) ? outputDb[static_cast<size_t> (pixel)]
	                                                                        : static_cast<float> (SpectrumAnalyzer::kFloorDb);
}

double KvAnalyzerDisplay::yForLevel (const ResponseAxes& axes, double db)
{
	const double clamped = std::clamp (db, kLowestDb, kHighestDb);
	return axes.top + (kHighestDb - clamped) / (kHighestDb - kLowestDb) * axes.height ();
}

std::pair<CCoord, CCoord> KvAnalyzerDisplay::inputLineSpan (const ResponseAxes& axes, const std::vector<float>& levels,
                                                            size_t column)
{
	// From the previous column's level to its own, one unit thick; nothing where the level lies
	// at the bottom.
	const CCoord y0 = yForLevel (axes, levels[column - 1]);
	const CCoord y1 = yForLevel (axes, levels[column]);
	if (!(y1 < axes.bottom))
		return {axes.bottom, axes.bottom};
	return {std::min (y0, y1) - 0.5, std::min (std::max (y0, y1) + 0.5, axes.bottom)};
}

void KvAnalyzerDisplay::drawSpectrum (CDrawContext& context, const ResponseAxes& axes)
{
	if (!shown || !isAnalyzerAvailable ())
		return;
	// One value per pixel of the buffer, not per unit, so that a zoomed editor draws the curve
	// as finely as it shows it; columns on whole pixels, so that neighbours never blend twice.
	const double scale = context.getScaleFactor ();
	const double offset = context.getOffset ().x;
	const double firstPixel = std::ceil ((axes.left + offset) * scale);
	const double pixels = std::max (std::floor ((axes.right + offset) * scale) - firstPixel, 0.0);
	const double pixelX = firstPixel / scale - offset;
	if (columnHz.size () != size_t (pixels) || pixelX != firstPixelX || 1.0 / scale != pixelWidth ||
	    axes.left != drawnAxes.left || axes.right != drawnAxes.right || axes.top != drawnAxes.top ||
	    axes.bottom != drawnAxes.bottom || axes.highHz != drawnAxes.highHz)
	{
		drawnAxes = axes;
		firstPixelX = pixelX;
		pixelWidth = 1.0 / scale;
		columnHz.resize (size_t (pixels));
		for (size_t column = 0; column < columnHz.size (); ++column)
			columnHz[column] = axes.hzForX (firstPixelX + (double (column) + 0.5) * pixelWidth);
		readLevels (inputDb, outputDb);
	}
	const size_t columns = columnHz.size ();

	// Levels stay between pixels: the toolkit blends a pixel that an edge crosses by the area
	// covered, which draws the curve's slopes without steps.
	context.setFillColor (kOutputFill);
	if (showsOutput (choices.sides))
	{
		std::vector<CCoord> tops (columns);
		for (size_t column = 0; column < columns; ++column)
			tops[column] = yForLevel (axes, outputDb[column]);
		const std::vector<CCoord> bottoms (columns, axes.bottom);
		context.fillColumns (firstPixelX, pixelWidth, tops.data (), bottoms.data (), columns);
	}
	// The input as a line one unit thick: per column, from the previous column's level to its own
	// (nothing where the level lies at the bottom).
	if (showsInput (choices.sides) && columns > 1)
	{
		context.setFillColor (kInputLine);
		std::vector<CCoord> tops (columns - 1);
		std::vector<CCoord> bottoms (columns - 1);
		for (size_t column = 1; column < columns; ++column)
			std::tie (tops[column - 1], bottoms[column - 1]) = inputLineSpan (axes, inputDb, column);
		context.fillColumns (firstPixelX + pixelWidth, pixelWidth, tops.data (), bottoms.data (), columns - 1);
	}
}

CRect KvAnalyzerDisplay::noteRect ()
{
	const CRect toggle = switchRect ();
	// After the controls and the legend, when there are any.
	CCoord left = (showsControls () ? freezeRect ().right : toggle.right) + 8.;
	if (isAnalyzerAvailable ())
		left += (showsOutput (choices.sides) ? kOutputLegendWidth : 0.) + (showsInput (choices.sides) ? kInputLegendWidth : 0.);
	return CRect (left, toggle.top, left + 160., toggle.bottom);
}

std::vector<KvAnalyzerDisplay::PlacedText> KvAnalyzerDisplay::scaleTexts ()
{
	const ResponseAxes& axes = getAxes ();
	std::vector<PlacedText> texts;
	if (!shown || !isAnalyzerAvailable ())
		return texts;
	for (double db = kHighestDb - kScaleStepDb; db > kLowestDb; db -= kScaleStepDb)
	{
		const CCoord y = yForLevel (axes, db);
		char text[16];
		std::snprintf (text, sizeof (text), "%g", db);
		texts.push_back ({text, CRect (axes.right - 34., y - 7., axes.right - 3., y + 7.)});
	}
	texts.push_back ({"dBFS", CRect (axes.right - 40., axes.top + 2., axes.right - 3., axes.top + 15.)});
	return texts;
}

std::vector<CRect> KvAnalyzerDisplay::labelKeepOut (CDrawContext& context)
{
	// The switch, the legend and the note, and the scale's texts as far as they reach.
	context.setFont (noteFont ());
	const CRect toggle = switchRect ();
	const CRect note = noteRect ();
	const CCoord end = shown ? note.left + context.getStringWidth (analyzerNote ()) : toggle.right;
	std::vector<CRect> areas {CRect (toggle.left, toggle.top, end, toggle.bottom)};
	if (!siblingKeepOut.isEmpty ())
		areas.push_back (siblingKeepOut);
	for (const PlacedText& scale : scaleTexts ())
		areas.push_back (CRect (scale.rect.right - context.getStringWidth (scale.text), scale.rect.top, scale.rect.right,
		                        scale.rect.bottom));
	return areas;
}

void KvAnalyzerDisplay::drawScaleAndSwitch (CDrawContext& context)
{
	const CRect toggle = switchRect ();
	context.setFont (noteFont ());
	drawSwitch (context, toggle, kSwitchTitle, shown);
	if (!shown)
		return;
	if (showsControls ())
	{
		drawSwitch (context, choicesButtonRect (), kChoicesTitle, false);
		drawSwitch (context, freezeRect (), kFreezeTitle, isFrozen ());
	}

	context.setFontColor (kNoteText);
	if (isAnalyzerAvailable ())
	{
		// Legend: what the fill and the line are, as far as they show, and the tilt.
		CCoord left = freezeRect ().right + 8.;
		const CCoord middle = (toggle.top + toggle.bottom) / 2.;
		if (showsOutput (choices.sides))
		{
			context.setFillColor (kOutputFill);
			context.drawRect (CRect (left, middle - 4., left + 10., middle + 4.), kDrawFilled);
			context.drawString (kOutputLegend, CRect (left + 14., toggle.top, left + 52., toggle.bottom), kLeftText);
			left += kOutputLegendWidth;
		}
		if (showsInput (choices.sides))
		{
			context.setFrameColor (kInputLine);
			context.drawLine (CPoint (left, middle), CPoint (left + 10., middle));
			context.drawString (kInputLegend, CRect (left + 14., toggle.top, left + 46., toggle.bottom), kLeftText);
		}
		// A handle or the read-out over a scale text hides it: they are what the user works with.
		const std::vector<CRect> marks = markAreas ();
		for (const PlacedText& scale : scaleTexts ())
		{
			const CRect drawn (scale.rect.right - context.getStringWidth (scale.text), scale.rect.top, scale.rect.right,
			                   scale.rect.bottom);
			if (std::none_of (marks.begin (), marks.end (), [&drawn] (const CRect& mark) { return mark.rectOverlap (drawn); }))
				context.drawString (scale.text, scale.rect, kRightText);
		}
	}
	context.drawString (analyzerNote (), noteRect (), kLeftText);
}

void KvAnalyzerDisplay::setLabelKeepOut (const CRect& area, bool hidesHandles)
{
	if (area == siblingKeepOut && hidesHandles == siblingHidesHandles)
		return;
	siblingKeepOut = area;
	siblingHidesHandles = hidesHandles;
	invalid ();
}

CRect KvAnalyzerDisplay::unlabelledArea () const
{
	return siblingHidesHandles ? siblingKeepOut : CRect ();
}

void KvAnalyzerDisplay::setOverlay (Layer layer)
{
	overlay = std::move (layer);
	invalid ();
}

void KvAnalyzerDisplay::drawOverCurve (CDrawContext& context)
{
	if (overlay)
	{
		const ResponseAxes& axes = getAxes ();
		context.saveGlobalState ();
		context.setClipRect (CRect (axes.left, axes.top, axes.right, axes.bottom));
		overlay (context, axes);
		context.restoreGlobalState ();
	}
	drawScaleAndSwitch (context);
}

CMouseEventResult KvAnalyzerDisplay::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	// The handles are drawn over the corner's buttons, and hovering one shows its read-out: a
	// press on a handle is the handle's.
	if (bandAt (where) != kNoBand)
		return KvResponseDisplay::onMouseDown (where, buttons);
	if (buttons.isLeftButton () && switchRect ().pointInside (where))
	{
		setAnalyzerShown (!shown);
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	if (buttons.isLeftButton () && choicesButtonRect ().pointInside (where))
	{
		openChoicesMenu ();
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	if (buttons.isLeftButton () && freezeRect ().pointInside (where))
	{
		setFrozen (!isFrozen ());
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	return KvResponseDisplay::onMouseDown (where, buttons);
}

} // namespace kv
