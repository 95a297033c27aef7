// A user-interface description in the VSTGUI 4 JSON format: colours, fonts, bitmaps, control
// tags and templates of views, from which view trees are built for a controller.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/uidescription/iuidescription.h"
#include "vstgui/uidescription/jsontree.h"
#include "vstgui/uidescription/uiattributes.h"

#include <map>
#include <string>
#include <vector>

namespace VSTGUI {

class UIDescription : public IUIDescription
{
public:
	/** Files larger than this are refused. */
	static constexpr size_t kMaxFileBytes = 4u << 20;
	/** One createView builds at most this many views; the rest are skipped. */
	static constexpr size_t kMaxViewsPerTemplate = 20000;

	/** A file name relative to the resource folder, or an absolute path. */
	explicit UIDescription (const std::string& fileName);
	UIDescription ();
	// Templates point into the parsed document, which a copy would not share.
	UIDescription (const UIDescription&) = delete;
	UIDescription& operator= (const UIDescription&) = delete;

	/** Reads the file; false when it is missing, unreadable, malformed or no description, which
	    leaves the description empty. */
	bool parse ();
	/** The same for a description in memory. */
	bool parse (const uint8_t* data, size_t size);
	const std::string& getFilePath () const { return filePath; }

	bool hasTemplate (const std::string& name) const;
	std::vector<std::string> getTemplateNames () const;
	/** Builds the template's view tree for the controller; null when there is no such template
	    or its root cannot be built. The caller owns the view's reference. */
	CView* createView (UTF8StringPtr templateName, IController* controller) const;

	bool getColor (UTF8StringPtr name, CColor& color) const override;
	const CFontDesc* getFont (UTF8StringPtr name) const override;
	std::shared_ptr<CBitmap> getBitmap (UTF8StringPtr name) const override;
	int32_t getTagForName (UTF8StringPtr name) const override;
	const UIAttributes* getViewAttributes (UTF8StringPtr templateName) const override;
	IController* getController () const override { return currentController; }

	/** "#rrggbb" or "#rrggbbaa". */
	static bool parseColor (const std::string& text, CColor& color);

private:
	struct Template
	{
		UIAttributes attributes;
		const JsonNode* node {nullptr};
	};
	struct Build;

	bool interpret ();
	CView* buildView (Build& build, const JsonNode& node, const std::string& className,
	                  IController* controller) const;

	std::string filePath;
	std::string folder;
	JsonNode document;
	std::map<std::string, CColor> colors;
	std::map<std::string, CFontDesc> fonts;
	std::map<std::string, std::string> bitmapPaths;
	mutable std::map<std::string, std::shared_ptr<CBitmap>> bitmaps;
	std::map<std::string, int32_t> controlTags;
	std::map<std::string, Template> templates;
	std::vector<std::string> templateOrder;
	mutable IController* currentController {nullptr};
};

/** The attributes of a view node: its "attributes" object's string members. */
UIAttributes readViewAttributes (const JsonNode& viewNode);

} // namespace VSTGUI
