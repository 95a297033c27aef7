/*
 * Loads a JSON user-interface description and builds view trees from its templates. Either parse
 * overload leaves the parsed tree in document, then interpret clears and refills the tables of
 * colours, fonts, bitmap paths, control tags and templates from it. Each Template keeps a pointer
 * into document, so interpret must run again whenever document is replaced. createView hands a
 * template's node to buildView, which recurses through "children", creates each view via
 * createViewOfClass, applies attributes via applyViewAttributes, and lets the controller
 * substitute, wire or refuse views. Bitmaps are loaded on their first getBitmap and cached, and
 * currentController tracks the controller of the view being built.
 */
#include "vstgui/uidescription/uidescription.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/platform/fileio.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/viewcreator.h"

#include <array>
#include <cctype>

namespace VSTGUI {
namespace {

// A leading slash or backslash counts as absolute, and so does any character followed by a colon:
// "/a", "\\a" and "C:x" are absolute; "a/b" and "" are not.
bool isAbsolutePath (const std::string& path)
{
	return (!path.empty () && (path[0] == '/' || path[0] == '\\')) || (path.size () > 1 && path[1] == ':');
}

// The trailing separator is kept so that a relative name can be appended directly: "ui/main.json"
// gives "ui/". A name with no separator gives an empty folder, so relative bitmap paths are passed
// to CBitmap::load as they stand.
std::string folderOf (const std::string& path)
{
	const auto cut = path.find_last_of ("/\\");
	return cut == std::string::npos ? std::string () : path.substr (0, cut + 1);
}

bool isHexDigit (char c)
{
	return std::isxdigit (static_cast<unsigned char> (c)) != 0;
}

// Callers have already checked that every character after '#' is a hex digit and that the length
// is right, so stoi always gets two valid digits: "#ff8000" at 3 gives 0x80 = 128.
uint8_t hexByte (const std::string& text, size_t at)
{
	return static_cast<uint8_t> (std::stoi (text.substr (at, 2), nullptr, 16));
}

// getColor consults this table only after the description's own colours, so a description colour
// with the same "~ " name shadows the stock one.
const CColor* findStockColor (const std::string& name)
{
	static const std::array<std::pair<const char*, CColor>, 7> stock {{
	    {"~ BlackCColor", kBlackCColor},
	    {"~ WhiteCColor", kWhiteCColor},
	    {"~ GreyCColor", kGreyCColor},
	    {"~ RedCColor", kRedCColor},
	    {"~ GreenCColor", kGreenCColor},
	    {"~ BlueCColor", kBlueCColor},
	    {"~ TransparentCColor", kTransparentCColor},
	}};
	for (const auto& entry : stock)
		if (name == entry.first)
			return &entry.second;
	return nullptr;
}

} // namespace

// Shared by every level of one createView's recursion, so that views counts the nodes of the whole
// tree and kMaxViewsPerTemplate caps the tree rather than one level of it.
struct UIDescription::Build
{
	size_t views {0};
};

// A missing "attributes" member gives empty attributes. Members whose value is not a JSON string
// are skipped, and a repeated name keeps its last value because setAttribute replaces.
UIAttributes readViewAttributes (const JsonNode& viewNode)
{
	UIAttributes attributes;
	if (const JsonNode* node = viewNode.find ("attributes"))
		for (const auto& member : node->members)
			if (member.second.kind == JsonNode::Kind::String)
				attributes.setAttribute (member.first, member.second.text);
	return attributes;
}

UIDescription::UIDescription () = default;

// folder is computed from filePath, so it depends on filePath being declared, and therefore
// initialised, first in the class. A relative name is first prefixed with the platform's resource
// base path.
UIDescription::UIDescription (const std::string& fileName)
: filePath (isAbsolutePath (fileName) ? fileName : getPlatformFactory ().getResourceBasePath () + fileName)
, folder (folderOf (filePath))
{
}

bool UIDescription::parse ()
{
	auto bytes = readFile (filePath, kMaxFileBytes);
	// When no bytes come back, a null pointer and zero size go through the same path as malformed
	// data, so every failure ends in the same reset.
	return parse (bytes ? bytes->data () : nullptr, bytes ? bytes->size () : 0);
}

bool UIDescription::parse (const uint8_t* data, size_t size)
{
	auto tree = parseJsonTree (data, size);
	// Replacing document leaves the Template node pointers of the previous parse dangling;
	// interpret rebuilds them at once, so these two steps must stay together.
	document = tree ? std::move (*tree) : JsonNode ();
	return interpret ();
}

bool UIDescription::interpret ()
{
	// All tables are cleared first, so a failed parse leaves the description empty rather than
	// stale. The bitmap cache is dropped with the paths it was loaded from.
	colors.clear ();
	fonts.clear ();
	bitmapPaths.clear ();
	bitmaps.clear ();
	controlTags.clear ();
	templates.clear ();
	templateOrder.clear ();

	const JsonNode* root = document.find ("vstgui-ui-description");
	if (!root || root->kind != JsonNode::Kind::Object)
		return false;

	// Where a name repeats, its first entry counts. Malformed entries are left out.
	if (const JsonNode* section = root->find ("colors"))
	{
		for (const auto& [name, node] : section->members)
		{
			CColor color;
			// Only literal "#rrggbb" or "#rrggbbaa" values are accepted here; stock names are not
			// resolved inside this section.
			if (node.kind == JsonNode::Kind::String && parseColor (node.text, color))
				colors.emplace (name, color);
		}
	}
	if (const JsonNode* section = root->find ("fonts"))
	{
		for (const auto& [name, node] : section->members)
		{
			CFontDesc font;
			if (const std::string* fontName = node.findString ("font-name"))
				font.setName (*fontName);
			if (const std::string* size = node.findString ("size"))
			{
				const auto value = UIAttributes::parseNumber (*size);
				// A size is accepted only in (0, 512]: "12" sets 12, while "0", "-3" or "600"
				// leave the font's default size.
				if (value && *value > 0. && *value <= 512.)
					font.setSize (*value);
			}
			int32_t style = kNormalFace;
			// Only the exact text "true" sets the flag; "True" or "1" leave it off.
			if (const std::string* bold = node.findString ("bold"); bold && *bold == "true")
				style |= kBoldFace;
			if (const std::string* italic = node.findString ("italic"); italic && *italic == "true")
				style |= kItalicFace;
			font.setStyle (style);
			// The font is assembled before this check, so a non-object entry is built and then
			// discarded.
			if (node.kind == JsonNode::Kind::Object)
				fonts.emplace (name, font);
		}
	}
	if (const JsonNode* section = root->find ("bitmaps"))
	{
		for (const auto& [name, node] : section->members)
		{
			const std::string* path = node.findString ("path");
			// The path is stored unresolved; getBitmap joins it to folder when it loads the
			// bitmap.
			if (path && !path->empty ())
				bitmapPaths.emplace (name, *path);
		}
	}
	if (const JsonNode* section = root->find ("control-tags"))
	{
		for (const auto& [name, node] : section->members)
		{
			// A tag must be a JSON string holding a whole decimal in the 32-bit range: "12" is
			// kept, while a JSON number 12 or the text "1.5" is skipped.
			const auto tag = node.kind == JsonNode::Kind::String ? UIAttributes::parseInteger (node.text)
			                                                     : std::nullopt;
			if (tag)
				controlTags.emplace (name, *tag);
		}
	}
	if (const JsonNode* section = root->find ("templates"))
	{
		for (const auto& [name, node] : section->members)
		{
			// The explicit check is needed because emplace alone would keep the first entry but
			// push_back would still list the repeated name twice in templateOrder.
			if (node.kind != JsonNode::Kind::Object || templates.count (name))
				continue;
			// The attributes are read once for getViewAttributes; the node pointer is what
			// createView builds from.
			templates.emplace (name, Template {readViewAttributes (node), &node});
			templateOrder.push_back (name);
		}
	}
	return true;
}

bool UIDescription::parseColor (const std::string& text, CColor& color)
{
	// "#ff0000" gives opaque red with alpha 255, and "#ff000080" gives alpha 128. Any other
	// length, or a missing '#', fails and leaves color untouched.
	if ((text.size () != 7 && text.size () != 9) || text[0] != '#')
		return false;
	for (size_t i = 1; i < text.size (); ++i)
		if (!isHexDigit (text[i]))
			return false;
	color = CColor (hexByte (text, 1), hexByte (text, 3), hexByte (text, 5),
	                text.size () == 9 ? hexByte (text, 7) : uint8_t (255));
	return true;
}

bool UIDescription::getColor (UTF8StringPtr name, CColor& color) const
{
	if (!name)
		return false;
	auto it = colors.find (name);
	if (it != colors.end ())
	{
		color = it->second;
		return true;
	}
	// The lookup order is description colours, then stock names, then literal hex text, so an
	// attribute may also give "#rrggbb" directly.
	if (const CColor* stock = findStockColor (name))
	{
		color = *stock;
		return true;
	}
	return parseColor (name, color);
}

const CFontDesc* UIDescription::getFont (UTF8StringPtr name) const
{
	if (!name)
		return nullptr;
	auto it = fonts.find (name);
	return it != fonts.end () ? &it->second : findStockFont (name);
}

std::shared_ptr<CBitmap> UIDescription::getBitmap (UTF8StringPtr name) const
{
	if (!name)
		return nullptr;
	// A failed load is cached as well, so later calls return the same null without reading the
	// file again.
	auto cached = bitmaps.find (name);
	if (cached != bitmaps.end ())
		return cached->second;
	auto path = bitmapPaths.find (name);
	if (path == bitmapPaths.end ())
		return nullptr;
	auto bitmap = CBitmap::load (isAbsolutePath (path->second) ? path->second : folder + path->second);
	bitmaps.emplace (name, bitmap);
	return bitmap;
}

int32_t UIDescription::getTagForName (UTF8StringPtr name) const
{
	// -1 stands for no tag, both for a null name and for an unregistered one.
	if (!name)
		return -1;
	auto it = controlTags.find (name);
	return it == controlTags.end () ? -1 : it->second;
}

const UIAttributes* UIDescription::getViewAttributes (UTF8StringPtr templateName) const
{
	if (!templateName)
		return nullptr;
	auto it = templates.find (templateName);
	return it == templates.end () ? nullptr : &it->second.attributes;
}

bool UIDescription::hasTemplate (const std::string& name) const
{
	return templates.count (name) != 0;
}

std::vector<std::string> UIDescription::getTemplateNames () const
{
	// This is a copy in file order of first occurrence, unlike the name-sorted templates map.
	return templateOrder;
}

CView* UIDescription::createView (UTF8StringPtr templateName, IController* controller) const
{
	if (!templateName)
		return nullptr;
	auto it = templates.find (templateName);
	if (it == templates.end ())
		return nullptr;
	// buildView overwrites currentController for every view. Restoring it afterwards leaves
	// getController as it was before the call, including for a createView made from inside a
	// controller callback.
	IController* previous = currentController;
	Build build;
	// The root node is built as a CViewContainer unless its own "class" attribute names another
	// class.
	CView* view = buildView (build, *it->second.node, "CViewContainer", controller);
	currentController = previous;
	return view;
}

CView* UIDescription::buildView (Build& build, const JsonNode& node, const std::string& className,
                                 IController* controller) const
{
	// The parser's depth limit bounds this recursion.
	if (node.kind != JsonNode::Kind::Object || build.views >= kMaxViewsPerTemplate)
		return nullptr;
	// The count rises before the view is created, so nodes that then fail to build still use up
	// the budget.
	++build.views;
	const UIAttributes attributes = readViewAttributes (node);

	// A sub-controller serves this view and everything below it.
	IController* subController = nullptr;
	if (const std::string* name = attributes.getAttributeValue ("sub-controller"); name && controller)
		subController = controller->createSubController (name->c_str (), this);
	IController* current = subController ? subController : controller;
	// This is set before custom creation and attribute application, so any getController call made
	// by those steps sees the controller that serves this view.
	currentController = current;

	CView* view = nullptr;
	// The controller gets the first chance. If it returns null, the "class" attribute decides, and
	// after that the class name passed in by the caller.
	if (attributes.hasAttribute ("custom-view-name") && current)
		view = current->createView (attributes, this);
	if (!view)
	{
		const std::string* classAttribute = attributes.getAttributeValue ("class");
		view = createViewOfClass (classAttribute ? *classAttribute : className);
	}
	if (!view)
	{
		// With no view to carry it, the sub-controller would otherwise be left without an owner.
		delete subController;
		return nullptr;
	}
	applyViewAttributes (*view, attributes, *this);

	if (auto* control = dynamic_cast<CControl*> (view))
	{
		if (const std::string* tagName = attributes.getAttributeValue ("control-tag"))
		{
			// The description's tag, or -1, is passed to the controller as the default, so the
			// controller may keep it or substitute its own.
			const int32_t registered = getTagForName (tagName->c_str ());
			control->setTag (current ? current->getTagForName (tagName->c_str (), registered) : registered);
			control->setListener (current ? current->getControlListener (tagName->c_str ()) : nullptr);
		}
	}

	if (auto* container = dynamic_cast<CViewContainer*> (view))
	{
		if (const JsonNode* children = node.find ("children"))
		{
			for (const auto& [childClass, childNode] : children->members)
			{
				// The child's class comes from its key in "children". A child that fails to build
				// is skipped and its siblings continue; a child the container refuses is released
				// with forget.
				if (CView* child = buildView (build, childNode, childClass, current))
					if (!container->addView (child))
						child->forget ();
				// The recursion leaves currentController at the child's controller, so it is reset
				// before the next sibling.
				currentController = current;
			}
		}
	}

	if (current)
	{
		// The controller may return a different view than the one it was given; that replacement
		// becomes the result.
		CView* verified = current->verifyView (view, attributes, this);
		if (!verified)
		{
			// The controller refused the view.
			view->forget ();
			delete subController;
			return nullptr;
		}
		view = verified;
	}
	// The sub-controller is attached last, so that it goes to the view actually returned after
	// verifyView.
	if (subController)
		view->setController (subController);
	return view;
}

} // namespace VSTGUI
