// The module as a host first sees it: entry points, counted initialisation, the factory and
// its class records.
#include "moduletestenv.h"

#include "pluginterfaces/base/funknown.h"

#include <cstring>
#include <utility>

using namespace Steinberg;

namespace {

#if defined(_WIN32)
// Windows uses its own pair of load and unload entry names, and the other platforms use the
// ModuleEntry and ModuleExit pair.
constexpr const char* kEnterName = "InitDll";
constexpr const char* kExitName = "ExitDll";
#else
constexpr const char* kEnterName = "ModuleEntry";
constexpr const char* kExitName = "ModuleExit";
#endif

using GetFactory = IPluginFactory* (PLUGIN_API*) ();

TEST (ModuleEntry, ExportsTheEntryFunctions)
{
	auto module = kvtest::loadBundle ();
	ASSERT_TRUE (module);
	EXPECT_NE (module->symbol ("GetPluginFactory"), nullptr);
	EXPECT_NE (module->symbol (kEnterName), nullptr);
	EXPECT_NE (module->symbol (kExitName), nullptr);
}

TEST (ModuleEntry, InitialisationIsCountedAndAnUnmatchedExitFails)
{
	// The count starts at 1 from loading. enter takes it to 2, the two exits to 1 and then 0, a
	// further exit at 0 fails, and the last enter restores 1 so the unload's own exit balances.
	auto module = kvtest::loadBundle ();  // has entered once
	ASSERT_TRUE (module);
	auto exit = reinterpret_cast<bool (*) ()> (module->symbol (kExitName));
#if defined(_WIN32)
	auto enter = [&] { return reinterpret_cast<bool (*) ()> (module->symbol (kEnterName)) (); };
#else
	// Outside Windows the entry function takes one pointer argument, and the test passes null.
	auto enter = [&] { return reinterpret_cast<bool (*) (void*)> (module->symbol (kEnterName)) (nullptr); };
#endif
	EXPECT_TRUE (enter ());
	EXPECT_TRUE (exit ());
	EXPECT_TRUE (exit ());   // back to zero: de-initialises
	EXPECT_FALSE (exit ());  // unmatched
	EXPECT_TRUE (enter ());  // balanced again for the unload
}

TEST (Factory, SameFactoryWhileAliveNewOneWithIdenticalRecordsAfterLastRelease)
{
	auto module = kvtest::loadBundle ();
	ASSERT_TRUE (module);
	auto get = reinterpret_cast<GetFactory> (module->symbol ("GetPluginFactory"));

	// Both calls must return the same live object. Each call adds a reference, so after two calls
	// addRef reports 3 and release brings it back to 2.
	IPluginFactory* first = get ();
	IPluginFactory* second = get ();
	EXPECT_EQ (first, second);
	EXPECT_EQ (first->addRef (), 3u);
	EXPECT_EQ (first->release (), 2u);

	PClassInfo2 before[2] {};
	auto* first2 = FUnknownPtr<IPluginFactory2> (first).getInterface ();
	ASSERT_NE (first2, nullptr);
	for (int32 i = 0; i < 2; ++i)
		ASSERT_EQ (first2->getClassInfo2 (i, &before[i]), kResultOk);
	// Releasing both references taken by get brings the count to 0, so the next get must build a
	// new factory.
	second->release ();
	EXPECT_EQ (first->release (), 0u);

	IPluginFactory* again = get ();
	ASSERT_NE (again, nullptr);
	FUnknownPtr<IPluginFactory2> again2 (again);
	ASSERT_TRUE (again2);
	EXPECT_EQ (again->countClasses (), 2);
	for (int32 i = 0; i < 2; ++i)
	{
		PClassInfo2 after {};
		ASSERT_EQ (again2->getClassInfo2 (i, &after), kResultOk);
		// The records are compared byte for byte over the whole struct, including any bytes after
		// each string's end. Both sides start zeroed, so the rebuilt factory must fill its records
		// exactly as the first one did.
		EXPECT_EQ (std::memcmp (&before[i], &after, sizeof (after)), 0) << "class " << i;
	}
	again->release ();
}

TEST (Factory, FactoryInformation)
{
	auto module = kvtest::loadBundle ();
	ASSERT_TRUE (module);
	auto factory = module->factory ();
	PFactoryInfo info {};
	ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
	EXPECT_STREQ (info.vendor, "Korvel Soft");
	EXPECT_STREQ (info.url, "https://www.example.com");
	EXPECT_STREQ (info.email, "mailto:info@example.com");
	EXPECT_EQ (info.flags, 16);
	EXPECT_EQ (factory->countClasses (), 2);
}

struct ExpectedClass
{
	uint32 words[4];
	const char* category;
	const char* name;
	uint32 classFlags;
	const char* subCategories;
};

// The order matches the factory's class indices: record 0 is the processor and record 1 the
// controller, which the controller-class test below relies on.
const ExpectedClass kExpectedClasses[] = {
    {{0x2E0C69C0, 0x58614ECF, 0xA7E22149, 0x64AD69AA}, "Audio Module Class", "kv QUILL", 1, "Fx|EQ"},
    {{0xD49BC5EE, 0x9A734568, 0xA126B3AC, 0x268970A9}, "Component Controller Class",
     "kv QUILL Controller", 0, ""},
};

// The 16 bytes of a class identifier given as four words: GUID order on Windows (first word
// and the halves of the second little-endian), every word big-endian elsewhere.
void expectIdentifierBytes (const TUID cid, const uint32 (&w)[4])
{
	// Each word is written big-endian first. For example, 0x11223344 becomes the bytes 11 22 33
	// 44.
	uint8 expected[16];
	for (int i = 0; i < 4; ++i)
		for (int b = 0; b < 4; ++b)
			expected[i * 4 + b] = static_cast<uint8> (w[i] >> (24 - 8 * b));
#if defined(_WIN32)
	// On Windows the first word is reversed (11 22 33 44 becomes 44 33 22 11), and each 16-bit
	// half of the second word is swapped, so 0x55667788 becomes 66 55 88 77. The third and fourth
	// words stay as they are.
	std::swap (expected[0], expected[3]);
	std::swap (expected[1], expected[2]);
	std::swap (expected[4], expected[5]);
	std::swap (expected[6], expected[7]);
#endif
	EXPECT_EQ (std::memcmp (cid, expected, 16), 0);
}

TEST (Factory, ClassRecordsFieldByField)
{
	auto module = kvtest::loadBundle ();
	ASSERT_TRUE (module);
	auto factory = module->factory ();
	FUnknownPtr<IPluginFactory3> factory3 (factory);
	ASSERT_TRUE (factory3);

	for (int32 i = 0; i < 2; ++i)
	{
		SCOPED_TRACE (i);
		const ExpectedClass& expected = kExpectedClasses[i];
		PClassInfo2 info {};
		ASSERT_EQ (factory3->getClassInfo2 (i, &info), kResultOk);
		expectIdentifierBytes (info.cid, expected.words);
		// 0x7FFFFFFF is the SDK's value for "many instances": the host may create any number of
		// either class.
		EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
		EXPECT_STREQ (info.category, expected.category);
		EXPECT_STREQ (info.name, expected.name);
		EXPECT_EQ (info.classFlags, expected.classFlags);
		EXPECT_STREQ (info.subCategories, expected.subCategories);
		EXPECT_STREQ (info.vendor, "");
		// The version is the project version from the build with ".0" appended. The wide version
		// below must match it as well.
		EXPECT_STREQ (info.version, KV_PROJECT_VERSION ".0");
		EXPECT_STREQ (info.sdkVersion, "VST 3.7.3");

		PClassInfoW wide {};
		ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
		EXPECT_EQ (std::memcmp (wide.cid, info.cid, 16), 0);
		// The expected name is widened one byte per character, which matches the wide name only
		// while names stay ASCII.
		EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (wide.name)),
		           std::u16string (expected.name, expected.name + std::strlen (expected.name)));
		EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (wide.version)), u"" KV_PROJECT_VERSION ".0");
	}
	PClassInfo2 beyond {};
	// Index 2 is one past the two classes, so it must fail rather than return a record.
	EXPECT_NE (factory3->getClassInfo2 (2, &beyond), kResultOk);
}

TEST (Factory, ProcessorNamesTheControllerClass)
{
	kvtest::LoadedPlugin plugin;
	ASSERT_TRUE (plugin.instance);
	TUID controllerId {};
	// The processor must point hosts at exactly the controller record the factory lists at index
	// 1.
	ASSERT_EQ (plugin.instance->component ()->getControllerClassId (controllerId), kResultOk);
	expectIdentifierBytes (controllerId, kExpectedClasses[1].words);
}

TEST (Factory, UnknownClassGivesNoInstance)
{
	auto module = kvtest::loadBundle ();
	ASSERT_TRUE (module);
	TUID unknown {};
	// The pointer is preset to a non-null value so the test can tell that a failed createInstance
	// clears it.
	void* object = reinterpret_cast<void*> (1);
	EXPECT_EQ (module->factory ()->createInstance (unknown, FUnknown::iid, &object), kNoInterface);
	EXPECT_EQ (object, nullptr);
}

} // namespace
