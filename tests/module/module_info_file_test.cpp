// The bundle's moduleinfo.json, which hosts read instead of loading the module, says exactly
// what the module's factory answers.
#include "moduletestenv.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <set>

using namespace Steinberg;
using Json = nlohmann::json;

namespace {

Json readModuleInfo ()
{
	std::ifstream file (kvtest::bundlePath () + "/Contents/Resources/moduleinfo.json");
	EXPECT_TRUE (file) << "no moduleinfo.json in " << kvtest::bundlePath ();
	return Json::parse (file, nullptr, false);
}

std::set<std::string> keysOf (const Json& object)
{
	std::set<std::string> keys;
	for (const auto& item : object.items ())
		keys.insert (item.key ());
	return keys;
}

// The identifier as the sixteen bytes that the hex text stands for.
bool sameClassId (const std::string& hex, const TUID cid)
{
	if (hex.size () != 32)
		return false;
	for (int i = 0; i < 16; ++i)
		if (std::stoi (hex.substr (2 * i, 2), nullptr, 16) != static_cast<uint8> (cid[i]))
			return false;
	return true;
}

std::string joined (const Json& list)
{
	std::string text;
	for (const auto& item : list)
		text += (text.empty () ? "" : "|") + item.get<std::string> ();
	return text;
}

TEST (ModuleInfoFile, DescribesTheModuleAndItsFactory)
{
	const Json info = readModuleInfo ();
	ASSERT_TRUE (info.is_object ()) << "moduleinfo.json is not a JSON object";
	EXPECT_EQ (keysOf (info), (std::set<std::string> {"Name", "Version", "Factory Info", "Compatibility", "Classes"}));
	EXPECT_EQ (info.value ("Name", ""), "KV_QUILL");
	EXPECT_EQ (info.value ("Version", ""), KV_PROJECT_VERSION);
	EXPECT_EQ (info["Compatibility"], Json::array ());

	auto module = kvtest::loadBundle ();
	ASSERT_TRUE (module);
	auto factory = module->factory ();
	PFactoryInfo factoryInfo {};
	ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), kResultOk);
	const Json& written = info["Factory Info"];
	EXPECT_EQ (keysOf (written), (std::set<std::string> {"Vendor", "URL", "E-Mail", "Flags"}));
	EXPECT_EQ (written.value ("Vendor", ""), factoryInfo.vendor);
	EXPECT_EQ (written.value ("URL", ""), factoryInfo.url);
	EXPECT_EQ (written.value ("E-Mail", ""), factoryInfo.email);
	const Json expectedFlags {
	    {"Unicode", (factoryInfo.flags & PFactoryInfo::kUnicode) != 0},
	    {"Classes Discardable", (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0},
	    {"Component Non Discardable", (factoryInfo.flags & PFactoryInfo::kComponentNonDiscardable) != 0}};
	EXPECT_EQ (written["Flags"], expectedFlags);
}

TEST (ModuleInfoFile, ListsEveryClassAsTheFactoryRecordsIt)
{
	const Json info = readModuleInfo ();
	ASSERT_TRUE (info.is_object () && info["Classes"].is_array ());
	auto module = kvtest::loadBundle ();
	ASSERT_TRUE (module);
	auto factory = module->factory ();
	FUnknownPtr<IPluginFactory2> factory2 (factory);
	ASSERT_TRUE (factory2);
	PFactoryInfo factoryInfo {};
	factory->getFactoryInfo (&factoryInfo);

	const Json& classes = info["Classes"];
	ASSERT_EQ (classes.size (), static_cast<size_t> (factory->countClasses ()));
	for (int32 i = 0; i < factory->countClasses (); ++i)
	{
		SCOPED_TRACE ("class " + std::to_string (i));
		PClassInfo2 record {};
		ASSERT_EQ (factory2->getClassInfo2 (i, &record), kResultOk);
		const Json& written = classes[static_cast<size_t> (i)];
		EXPECT_EQ (keysOf (written), (std::set<std::string> {"CID", "Category", "Name", "Vendor", "Version", "SDKVersion",
		                                                     "Sub Categories", "Class Flags", "Cardinality", "Snapshots"}));
		EXPECT_TRUE (sameClassId (written.value ("CID", ""), record.cid)) << written.value ("CID", "");
		EXPECT_EQ (written.value ("Category", ""), record.category);
		EXPECT_EQ (written.value ("Name", ""), record.name);
		// A class without a vendor of its own is the factory's.
		EXPECT_EQ (written.value ("Vendor", ""), std::strlen (record.vendor) ? record.vendor : factoryInfo.vendor);
		EXPECT_EQ (written.value ("Version", ""), record.version);
		EXPECT_EQ (written.value ("SDKVersion", ""), record.sdkVersion);
		EXPECT_EQ (joined (written["Sub Categories"]), record.subCategories);
		EXPECT_EQ (written.value ("Class Flags", -1), static_cast<int64> (record.classFlags));
		EXPECT_EQ (written.value ("Cardinality", -1), record.cardinality);
		EXPECT_EQ (written["Snapshots"], Json::array ());
	}
}

} // namespace
