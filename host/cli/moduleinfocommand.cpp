/*
 * Writes the moduleinfo.json that a host reads instead of loading a bundle. It loads the module
 * and asks its factory for the factory information and, unless classes are discardable, for one
 * record per class. Each record comes from the richest class-info call the factory answers, and
 * its fixed-size text fields are copied out with their length bounded. The JSON is written through
 * a PendingOutputFile, so an existing file is replaced only by a complete one.
 */
#include "moduleinfocommand.h"

#include "commanderror.h"
#include "outputfile.h"
#include "pluginmodule.h"
#include "pluginsession.h"
#include "textconvert.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace kvhost {

using namespace Steinberg;
using Json = nlohmann::ordered_json;

namespace {

// The factory's fixed-size text fields need not end in a zero.
template <size_t size>
std::string fieldText (const char8 (&field)[size])
{
	// strnlen stops at size, so a field filled to its last byte without a zero still yields at
	// most size characters.
	return std::string (field, strnlen (field, size));
}

template <size_t size>
std::string fieldText (const char16 (&field)[size])
{
	// The array has one more element than the field and is zero-initialised, so toUtf8 always
	// finds a terminator, even when the field uses all size units.
	char16 text[size + 1] {};
	std::memcpy (text, field, sizeof (field));
	return toUtf8 (text);
}

// Splits on '|' and drops empty pieces: "A||B|" gives ["A","B"], and an empty string gives an
// empty array.
Json subCategoryList (const std::string& subCategories)
{
	Json list = Json::array ();
	size_t begin = 0;
	while (begin < subCategories.size ())
	{
		size_t end = subCategories.find ('|', begin);
		if (end == std::string::npos)
			end = subCategories.size ();
		if (end > begin)
			list.push_back (subCategories.substr (begin, end - begin));
		begin = end + 1;
	}
	return list;
}

// Holds the three factory info structures in one form. A record read from the basic structure
// leaves vendor, version, SDK version and sub-categories empty and flags at zero.
struct ClassRecord
{
	std::string cid, category, name, vendor, version, sdkVersion, subCategories;
	uint32 flags = 0;
	int32 cardinality = 0;
};

// The richest record the factory offers, as a host asks for it: Unicode, then version 2, then
// the basic one.
ClassRecord readClass (IPluginFactory* factory, int32 index)
{
	ClassRecord record;
	PClassInfoW unicode {};
	PClassInfo2 second {};
	PClassInfo basic {};
	// FUnknownPtr is null when the factory lacks that interface. Each richer call is therefore
	// tried only when it is available, and a failed call falls through to the next one.
	FUnknownPtr<IPluginFactory3> factory3 (factory);
	FUnknownPtr<IPluginFactory2> factory2 (factory);
	if (factory3 && factory3->getClassInfoUnicode (index, &unicode) == kResultOk)
		record = {classIdText (unicode.cid), fieldText (unicode.category), fieldText (unicode.name),
		          fieldText (unicode.vendor), fieldText (unicode.version), fieldText (unicode.sdkVersion),
		          fieldText (unicode.subCategories), unicode.classFlags, unicode.cardinality};
	else if (factory2 && factory2->getClassInfo2 (index, &second) == kResultOk)
		record = {classIdText (second.cid), fieldText (second.category), fieldText (second.name),
		          fieldText (second.vendor), fieldText (second.version), fieldText (second.sdkVersion),
		          fieldText (second.subCategories), second.classFlags, second.cardinality};
	else if (factory->getClassInfo (index, &basic) == kResultOk)
		record = {classIdText (basic.cid), fieldText (basic.category), fieldText (basic.name), "", "", "", "", 0,
		          basic.cardinality};
	else
		throw failure ("the factory gives no record for class " + std::to_string (index));
	return record;
}

// The bundle's name without its extension: "KV_QUILL" for ".../KV_QUILL.vst3/".
std::string moduleName (std::string path)
{
	// Trailing separators are trimmed, but a lone "/" is kept.
	while (path.size () > 1 && (path.back () == '/' || path.back () == '\\'))
		path.pop_back ();
	const size_t slash = path.find_last_of ("/\\");
	std::string name = slash == std::string::npos ? path : path.substr (slash + 1);
	const size_t dot = name.find_last_of ('.');
	// Only the last extension is removed, and a name beginning with a dot stays whole: ".hidden"
	// remains ".hidden".
	return dot == std::string::npos || dot == 0 ? name : name.substr (0, dot);
}

// The document the SDK's own writer produces for the factory. This module declares no
// compatibility with other classes, and the SDK leaves out an empty list of them.
Json describeModule (IPluginFactory* factory, const std::string& name, const std::string& version)
{
	PFactoryInfo info {};
	if (factory->getFactoryInfo (&info) != kResultOk)
		throw failure ("the factory gives no factory information");
	// The factory's vendor stands in for any class whose record names none, which includes every
	// record read through the basic structure.
	const std::string factoryVendor = fieldText (info.vendor);

	Json classes = Json::array ();
	// A factory whose classes may change between loads is scanned by loading it: no list.
	if (!(info.flags & PFactoryInfo::kClassesDiscardable))
	{
		// readClass throws on a class it cannot read, so one unreadable class stops the whole
		// document from being written.
		for (int32 i = 0; i < factory->countClasses (); ++i)
		{
			const ClassRecord record = readClass (factory, i);
			Json entry {{"CID", record.cid},
			            {"Category", record.category},
			            {"Name", record.name},
			            {"Vendor", record.vendor.empty () ? factoryVendor : record.vendor},
			            {"Version", record.version},
			            {"SDKVersion", record.sdkVersion}};
			// The SDK's writer leaves out an empty list of sub-categories.
			const Json subCategories = subCategoryList (record.subCategories);
			if (!subCategories.empty ())
				entry["Sub Categories"] = subCategories;
			// ordered_json keeps insertion order, so Sub Categories, when present, lands between
			// SDKVersion and Class Flags in the written file.
			entry["Class Flags"] = record.flags;
			entry["Cardinality"] = record.cardinality;
			// Snapshots is written as an empty array for every class.
			entry["Snapshots"] = Json::array ();
			classes.push_back (std::move (entry));
		}
	}

	// The factory flags are written as one boolean per bit rather than as the raw integer.
	return {{"Name", name},
	        {"Version", version},
	        {"Factory Info",
	         {{"Vendor", factoryVendor},
	          {"URL", fieldText (info.url)},
	          {"E-Mail", fieldText (info.email)},
	          {"Flags",
	           {{"Unicode", (info.flags & PFactoryInfo::kUnicode) != 0},
	            {"Classes Discardable", (info.flags & PFactoryInfo::kClassesDiscardable) != 0},
	            {"Component Non Discardable", (info.flags & PFactoryInfo::kComponentNonDiscardable) != 0}}}}},
	        {"Classes", classes}};
}

} // namespace

Arguments parseModuleInfoArguments (const std::vector<std::string>& arguments)
{
	// Each of the three options takes a value; this command has no flags.
	return Arguments (arguments, {"--bundle", "--output", "--version"});
}

void runModuleInfo (const Arguments& arguments, std::ostream& out)
{
	// At most one positional bundle is accepted; with none, bundleArgument falls back to --bundle
	// and then to the default bundle.
	if (arguments.positionals ().size () > 1 || !arguments.settings ().empty ())
		throw usageError ("moduleinfo takes one bundle");
	const auto output = arguments.value ("--output");
	const auto version = arguments.value ("--version");
	if (!output || !version)
		throw usageError ("moduleinfo needs -o FILE and --version VERSION");
	const std::string bundlePath = bundleArgument (arguments);
	const auto module = loadModuleWithFactory (bundlePath);
	auto factory = module->factory ();

	const Json description = describeModule (factory, moduleName (bundlePath), *version);
	// Texts that are not UTF-8 are written with U+FFFD rather than refused.
	const std::string text = description.dump (1, '\t', false, Json::error_handler_t::replace) + "\n";
	PendingOutputFile file (*output);
	file.writeContents (std::vector<char> (text.begin (), text.end ()));
	// The path is reported only after the rename has succeeded.
	file.commit ();
	out << "wrote " << *output << "\n";
}

} // namespace kvhost
