// The bundle's moduleinfo.json, which hosts read instead of loading the module, says exactly
// what the module's factory answers.
#include "moduletestenv.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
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

// The class identifiers as the plug-in declares them and the README spells them: the SDK
// writes them as these 32 hex digits on every platform.
const std::map<std::string, std::string> kClassIds {
    {"kv QUILL", "2E0C69C058614ECFA7E2214964AD69AA"},
    {"kv QUILL Controller", "D49BC5EE9A734568A126B3AC268970A9"}};

uint8 hexByte (const std::string& hex, size_t digit)
{
	return static_cast<uint8> (std::stoi (hex.substr (digit, 2), nullptr, 16));
}

// The sixteen bytes the SDK reads back from an identifier's text. On Windows it reads COM form:
// the first eight digits are a GUID's 32-bit Data1, the next two groups of four its 16-bit Data2
// and Data3, each stored in the machine's (little-endian) order; the last sixteen digits are
// bytes 8 to 15 in order. Elsewhere all sixteen bytes stand in memory order.
std::array<uint8, 16> classIdBytes (const std::string& hex)
{
	std::array<uint8, 16> bytes {};
	for (size_t i = 0; i < 16; ++i)
		bytes[i] = hexByte (hex, 2 * i);
#if defined(_WIN32)
	std::reverse (bytes.begin (), bytes.begin () + 4);
	std::reverse (bytes.begin () + 4, bytes.begin () + 6);
	std::reverse (bytes.begin () + 6, bytes.begin () + 8);
#endif
	return bytes;
}

bool sameClassId (const std::string& hex, const TUID cid)
{
	if (hex.size () != 32 || hex.find_first_not_of ("0123456789ABCDEF") != std::string::npos)
		return false;
	const std::array<uint8, 16> bytes = classIdBytes (hex);
	return std::memcmp (bytes.data (), cid, bytes.size ()) == 0;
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
	// No compatibility list: the module declares none, and the SDK's writer leaves it out then.
	EXPECT_EQ (keysOf (info), (std::set<std::string> {"Name", "Version", "Factory Info", "Classes"}));
	EXPECT_EQ (info.value ("Name", ""), "KV_QUILL");
	EXPECT_EQ (info.value ("Version", ""), KV_PROJECT_VERSION);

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
		// As the SDK writes it: no sub-categories where the class has none.
		std::set<std::string> keys {"CID", "Category", "Name", "Vendor", "Version", "SDKVersion",
		                            "Class Flags", "Cardinality", "Snapshots"};
		if (std::strlen (record.subCategories) > 0)
			keys.insert ("Sub Categories");
		EXPECT_EQ (keysOf (written), keys);
		const std::string cid = written.value ("CID", "");
		ASSERT_EQ (kClassIds.count (record.name), 1u) << record.name;
		EXPECT_EQ (cid, kClassIds.at (record.name));
		EXPECT_TRUE (sameClassId (cid, record.cid)) << cid << " does not read back as the factory's class";
		EXPECT_EQ (written.value ("Category", ""), record.category);
		EXPECT_EQ (written.value ("Name", ""), record.name);
		// A class without a vendor of its own is the factory's.
		EXPECT_EQ (written.value ("Vendor", ""), std::strlen (record.vendor) ? record.vendor : factoryInfo.vendor);
		EXPECT_EQ (written.value ("Version", ""), record.version);
		EXPECT_EQ (written.value ("SDKVersion", ""), record.sdkVersion);
		EXPECT_EQ (joined (written.value ("Sub Categories", Json::array ())), record.subCategories);
		EXPECT_EQ (written.value ("Class Flags", -1), static_cast<int64> (record.classFlags));
		EXPECT_EQ (written.value ("Cardinality", -1), record.cardinality);
		EXPECT_EQ (written["Snapshots"], Json::array ());
	}
}

} // namespace
