// The description loader: sections, attributes, repeated keys, and input that must not hurt.
#include "toolkit_test_support.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/uidescription/uidescription.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VSTGUI;

// Appends the name to the KV_TOOLKIT_RESOURCES prefix as is, adding no separator.
std::string fixture (const std::string& name)
{
	return KV_TOOLKIT_RESOURCES + name;
}

bool parseText (UIDescription& description, const std::string& text)
{
	// Passes the string's bytes and length, so the parser sees no terminating zero.
	return description.parse (reinterpret_cast<const uint8_t*> (text.data ()), text.size ());
}

// Builds a template and hands back its root container; the test owns the reference.
CViewContainer* build (const UIDescription& description, const char* name = "view")
{
	// Builds with no controller, so views come from their class and controls keep their registered
	// tags. The result is null when the template is missing and also when its root is not a
	// container.
	return dynamic_cast<CViewContainer*> (description.createView (name, nullptr));
}

template <typename T>
T* child (CViewContainer* container, uint32_t index)
{
	// Null when the child at that index is not a T.
	return dynamic_cast<T*> (container->getView (index));
}

TEST (UIDescription, RepeatedChildKeysKeepTheirOrder)
{
	// The fixture repeats child keys within one JSON object; each repeated key must still build a
	// view, in file order.
	UIDescription description (fixture ("repeated_children.uidesc"));
	ASSERT_TRUE (description.parse ());
	CViewContainer* root = build (description);
	ASSERT_TRUE (root);
	ASSERT_EQ (root->getNbViews (), 5u);
	EXPECT_TRUE (child<CKnob> (root, 0));
	ASSERT_TRUE (child<CTextLabel> (root, 1));
	EXPECT_EQ (child<CTextLabel> (root, 1)->getText ().getString (), "first");
	EXPECT_TRUE (child<CKnob> (root, 2));
	EXPECT_TRUE (child<COnOffButton> (root, 3));
	ASSERT_TRUE (child<CTextLabel> (root, 4));
	EXPECT_EQ (child<CTextLabel> (root, 4)->getText ().getString (), "second");
	for (uint32_t i = 0; i < 5; ++i)
		EXPECT_EQ (root->getView (i)->getViewSize ().left, 50. * i);
	root->forget ();
}

TEST (UIDescription, AttributesReachTheViews)
{
	// Points the resource folder at the fixtures for this test and restores it when the object
	// goes, which is why the bare name below resolves.
	kvtest::FixtureResources resources;
	UIDescription description ("attributes.uidesc");
	ASSERT_TRUE (description.parse ());
	CViewContainer* root = build (description);
	ASSERT_TRUE (root);
	ASSERT_EQ (root->getNbViews (), 5u);
	EXPECT_EQ (root->getViewSize (), CRect (0, 0, 320, 160));
	// The alpha is 0x80; a half-transparent background has to survive parsing.
	EXPECT_EQ (root->getBackgroundColor (), CColor (0x20, 0x24, 0x28, 0x80));

	auto* knob = child<CKnob> (root, 0);
	ASSERT_TRUE (knob);
	// An origin of (10, 20) and a size of 48 give the right and bottom edges 58 and 68.
	EXPECT_EQ (knob->getViewSize (), CRect (10, 20, 58, 68));
	EXPECT_EQ (knob->getTag (), 11);
	EXPECT_EQ (knob->getMin (), -16.f);
	EXPECT_EQ (knob->getMax (), 16.f);
	EXPECT_EQ (knob->getDefaultValue (), 4.f);
	EXPECT_EQ (knob->getStartAngle (), 90.);
	EXPECT_EQ (knob->getRangeAngle (), 180.);
	EXPECT_EQ (knob->getZoomFactor (), 4.f);
	// FLOAT_EQ is used because 0.05 has no exact float value.
	EXPECT_FLOAT_EQ (knob->getWheelInc (), 0.05f);

	auto* label = child<CTextLabel> (root, 1);
	ASSERT_TRUE (label);
	// The escaped bytes are non-ASCII UTF-8, which must reach the label unchanged.
	EXPECT_EQ (label->getText ().getString (), "Gain \xC3\xA9\xE2\x82\xAC");
	EXPECT_EQ (label->getFont (), CFontDesc ("DejaVu Sans", 15., kBoldFace));
	EXPECT_EQ (label->getFontColor (), kWhiteCColor);
	EXPECT_EQ (label->getHoriAlign (), kLeftText);
	EXPECT_TRUE (label->getTransparency ());

	auto* display = child<CParamDisplay> (root, 2);
	ASSERT_TRUE (display);
	EXPECT_EQ (display->getFont ().getSize (), 11.);
	EXPECT_EQ (display->getHoriAlign (), kRightText);
	display->setValue (0.25f);
	// The display shows 0.25 with one digit after the point.
	EXPECT_EQ (display->getDisplayText (), "0.2");

	auto* button = child<COnOffButton> (root, 3);
	ASSERT_TRUE (button);
	EXPECT_EQ (button->getTag (), 26);
	ASSERT_TRUE (button->getBitmap ()) << "bitmaps are read beside the description";
	EXPECT_EQ (button->getBitmap ()->getSize (), CPoint (4, 8));

	auto* panel = child<CViewContainer> (root, 4);
	ASSERT_TRUE (panel);
	// The panel still gets its colour even though its image is missing.
	EXPECT_FALSE (panel->getBackground ()) << "a missing image file leaves no bitmap";
	EXPECT_EQ (panel->getBackgroundColor (), CColor (0xF0, 0xA0, 0x28, 0xFF));
	EXPECT_FALSE (panel->getMouseEnabled ());
	root->forget ();

	// Template attributes that build no view, such as minSize, stay readable after the views are
	// built.
	const UIAttributes* attributes = description.getViewAttributes ("view");
	ASSERT_TRUE (attributes);
	CPoint minSize;
	EXPECT_TRUE (attributes->getPointAttribute ("minSize", minSize));
	EXPECT_EQ (minSize, CPoint (300, 150));
	// Template names come back in file order.
	EXPECT_EQ (description.getTemplateNames (), (std::vector<std::string> {"view", "other"}));
}

TEST (UIDescription, ColoursByNameStockNameOrValue)
{
	UIDescription description (fixture ("attributes.uidesc"));
	ASSERT_TRUE (description.parse ());
	CColor color;
	ASSERT_TRUE (description.getColor ("accent", color));
	EXPECT_EQ (color, CColor (0xF0, 0xA0, 0x28, 0xFF));
	// A leading "~ " selects a stock colour by its name.
	ASSERT_TRUE (description.getColor ("~ RedCColor", color));
	EXPECT_EQ (color, kRedCColor);
	// Eight hex digits are read as red, green, blue and alpha, one byte each.
	ASSERT_TRUE (description.getColor ("#01020304", color));
	EXPECT_EQ (color, CColor (1, 2, 3, 4));
	// Refused are an empty string, a lone #, five or seven digits, non-hex digits, trailing space,
	// a name that has no colour, and an unknown stock name; the colour is left unset for each.
	for (const char* bad : {"", "#", "#12345", "#1234567", "#gg0000", "#12345678 ", "panels", "~ PinkCColor"})
		EXPECT_FALSE (description.getColor (bad, color)) << bad;
	EXPECT_EQ (description.getTagForName ("Bypass"), 26);
	// Tag names are case-sensitive, and a missing name gives -1.
	EXPECT_EQ (description.getTagForName ("bypass"), -1);
}

TEST (UIDescription, BadValuesFallBackToDefaults)
{
	// Each named entry of this fixture holds one malformed value, which must be refused or
	// replaced by a default rather than fail the whole parse.
	UIDescription description (fixture ("bad_values.uidesc"));
	ASSERT_TRUE (description.parse ());
	CColor color;
	for (const char* name : {"short", "named", "nothex", "number"})
		EXPECT_FALSE (description.getColor (name, color)) << name;
	EXPECT_TRUE (description.getColor ("good", color));
	EXPECT_EQ (description.getTagForName ("Word"), -1);
	EXPECT_EQ (description.getTagForName ("Overflow"), -1);
	EXPECT_EQ (description.getTagForName ("Good"), 7);
	ASSERT_TRUE (description.getFont ("huge"));
	// The font named "huge" survives, but with its size falling back to 12.
	EXPECT_EQ (description.getFont ("huge")->getSize (), 12.);
	EXPECT_FALSE (description.getFont ("broken"));

	// The first template of a name counts; the unknown class and the array are skipped.
	CViewContainer* root = build (description);
	ASSERT_TRUE (root);
	// The first template named "view" is the one built, and with no colour given the background is
	// transparent.
	EXPECT_EQ (root->getViewSize (), CRect (0, 0, 200, 100));
	EXPECT_EQ (root->getBackgroundColor (), kTransparentCColor);
	ASSERT_EQ (root->getNbViews (), 5u);

	auto* absurd = child<CKnob> (root, 0);
	ASSERT_TRUE (absurd);
	// The out-of-range size collapses to an empty rectangle at the origin (5, 5).
	EXPECT_EQ (absurd->getViewSize (), CRect (5, 5, 5, 5));
	EXPECT_EQ (absurd->getMin (), 0.f);
	EXPECT_EQ (absurd->getMax (), 1.f);
	// With no usable range the knob keeps 0 to 1 with a default of 0.5, and its tag is -1.
	EXPECT_EQ (absurd->getDefaultValue (), 0.5f);
	EXPECT_EQ (absurd->getTag (), -1);

	auto* malformed = child<CKnob> (root, 1);
	ASSERT_TRUE (malformed);
	EXPECT_EQ (malformed->getViewSize (), CRect ());
	EXPECT_EQ (malformed->getTag (), -1);

	auto* label = child<CTextLabel> (root, 2);
	ASSERT_TRUE (label);
	EXPECT_EQ (label->getText ().getString (), "");
	EXPECT_EQ (label->getHoriAlign (), kCenterText);
	EXPECT_EQ (label->getFont ().getSize (), 12.);

	EXPECT_TRUE (child<CKnob> (root, 3)) << "a view without attributes takes the defaults";
	ASSERT_TRUE (child<CKnob> (root, 4));
	// The last child names the tag "Good", registered as 7.
	EXPECT_EQ (child<CKnob> (root, 4)->getTag (), 7);
	root->forget ();
}

TEST (UIDescription, MissingTemplateBuildsNothing)
{
	UIDescription description (fixture ("attributes.uidesc"));
	ASSERT_TRUE (description.parse ());
	// Template lookup is case-sensitive, so "View" finds nothing; a null name builds nothing
	// either.
	EXPECT_FALSE (description.createView ("View", nullptr));
	EXPECT_FALSE (description.createView (nullptr, nullptr));
	EXPECT_FALSE (description.getViewAttributes ("missing"));
}

TEST (UIDescription, TheClassAttributeNamesTheClass)
{
	UIDescription description;
	// The "class" attribute wins over the key, so the first "CKnob" key builds a label; the second
	// key, with no class, builds a knob.
	ASSERT_TRUE (parseText (description, R"({"vstgui-ui-description": {"templates": {"view": {
		"attributes": {"size": "10, 10"},
		"children": {"CKnob": {"attributes": {"class": "CTextLabel", "title": "label"}},
		             "CKnob": {"attributes": {}}}}}}})"));
	CViewContainer* root = build (description);
	ASSERT_TRUE (root);
	ASSERT_EQ (root->getNbViews (), 2u);
	EXPECT_TRUE (child<CTextLabel> (root, 0));
	EXPECT_TRUE (child<CKnob> (root, 1));
	root->forget ();
}

// Opens depth containers, each holding one "CViewContainer" child, ends with an empty object, then
// closes two braces per level. For depth 12 the empty object is a thirteenth, childless container.
std::string nested (int depth)
{
	std::string text;
	for (int i = 0; i < depth; ++i)
		text += R"({"attributes": {"class": "CViewContainer", "size": "10, 10"}, "children": {"CViewContainer": )";
	text += "{}";
	for (int i = 0; i < depth; ++i)
		text += "}}";
	// Wraps the chain as the "view" template of a description.
	return R"({"vstgui-ui-description": {"templates": {"view": )" + text + "}}}";
}

TEST (UIDescription, NestingWithinTheLimitBuilds)
{
	UIDescription description;
	ASSERT_TRUE (parseText (description, nested (12)));
	CView* root = description.createView ("view", nullptr);
	int depth = 0;
	// Counts only containers that have children, so the childless thirteenth is not counted and
	// depth 12 gives 12.
	for (auto* c = dynamic_cast<CViewContainer*> (root); c && c->getNbViews (); c = dynamic_cast<CViewContainer*> (c->getView (0)))
		++depth;
	EXPECT_EQ (depth, 12);
	root->forget ();
}

TEST (UIDescription, AHugeTemplateStopsAtTheViewLimit)
{
	std::string children;
	// Ten more "CView" children than the limit allows, all under the same repeated key.
	for (size_t i = 0; i < UIDescription::kMaxViewsPerTemplate + 10; ++i)
		children += std::string (i ? "," : "") + R"("CView": {})";
	UIDescription description;
	ASSERT_TRUE (parseText (description, R"({"vstgui-ui-description": {"templates": {"view": {"children": {)" +
	                                         children + "}}}}}"));
	CViewContainer* root = build (description);
	ASSERT_TRUE (root);
	// The root container takes one of the limit's places, so one fewer child than the limit is
	// built.
	EXPECT_EQ (root->getNbViews (), UIDescription::kMaxViewsPerTemplate - 1) << "the root counts too";
	root->forget ();
}

struct RefusedCase
{
	const char* name;
	std::string text;
};

// Lets gtest print a case by its name instead of its raw text.
void PrintTo (const RefusedCase& c, std::ostream* os)
{
	*os << c.name;
}

class RefusedDescription : public testing::TestWithParam<RefusedCase>
{
};

TEST_P (RefusedDescription, IsRefusedWhole)
{
	UIDescription description;
	// A refused parse must leave no template behind to build from.
	EXPECT_FALSE (parseText (description, GetParam ().text));
	EXPECT_FALSE (description.createView ("view", nullptr));
}

// Each case is a whole input that must be refused; "not UTF-8" carries bytes that are not valid
// UTF-8, and nested(40) nests far deeper than the twelve levels that build.
INSTANTIATE_TEST_SUITE_P (
    BadFiles, RefusedDescription,
    testing::Values (RefusedCase {"empty", ""}, RefusedCase {"broken JSON", R"({"vstgui-ui-description": {)"},
                     RefusedCase {"trailing garbage", R"({"vstgui-ui-description": {}} x)"},
                     RefusedCase {"no description object", R"({"templates": {}})"},
                     RefusedCase {"description is no object", R"({"vstgui-ui-description": []})"},
                     RefusedCase {"not UTF-8", "{\"vstgui-ui-description\": {\"version\": \"\xFF\xFE\"}}"},
                     RefusedCase {"nested too deep", nested (40)},
                     RefusedCase {"a top-level array", "[1, 2, 3]"}));

TEST (UIDescription, ARefusedParseLeavesNothingOfTheEarlierOne)
{
	UIDescription description (fixture ("attributes.uidesc"));
	ASSERT_TRUE (description.parse ());
	// The failed second parse also drops everything the first one loaded: templates and tags
	// alike.
	EXPECT_FALSE (parseText (description, "{broken"));
	EXPECT_FALSE (description.hasTemplate ("view"));
	EXPECT_EQ (description.getTagForName ("Gain"), -1);
}

TEST (UIDescription, MissingOrTruncatedFilesAreRefused)
{
	// A missing file and an image file are refused just like a cut-off or foreign description.
	for (const char* name : {"truncated.uidesc", "not_a_description.uidesc", "no-such-file.uidesc", "switch.png"})
	{
		UIDescription description (fixture (name));
		EXPECT_FALSE (description.parse ()) << name;
	}
}

} // namespace
