// The Windows module's version resource, read back from the built DLL as Explorer and hosts
// read it.
#if defined(_WIN32)

#include "moduletestenv.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Converts in two passes. The first pass returns the length including the terminator and the
// second writes the characters. Resizing to wcslen then drops the terminator, so "abc" gives a
// length of 4 and a 3-character string.
std::wstring widen (const std::string& utf8)
{
	const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.c_str (), -1, nullptr, 0);
	std::wstring wide (static_cast<size_t> (length), L'\0');
	MultiByteToWideChar (CP_UTF8, 0, utf8.c_str (), -1, wide.data (), length);
	wide.resize (wcslen (wide.c_str ()));
	return wide;
}

class VersionResource : public testing::Test
{
protected:
	void SetUp () override
	{
		const std::wstring file = widen (kvhost::moduleFileInBundle (kvtest::bundlePath ()));
		DWORD ignored = 0;
		const DWORD size = GetFileVersionInfoSizeW (file.c_str (), &ignored);
		ASSERT_GT (size, 0u);
		block.resize (size);
		ASSERT_TRUE (GetFileVersionInfoW (file.c_str (), 0, size, block.data ()));
	}

	std::wstring string (const wchar_t* name)
	{
		// 040904E4 is 0x0409 followed by 0x04E4, which is 1252: the same two values the
		// translation entry must hold in the test below.
		const std::wstring key = std::wstring (L"\\StringFileInfo\\040904E4\\") + name;
		wchar_t* value = nullptr;
		UINT length = 0;
		// A missing string yields a marker text instead of a null pointer, so the comparison fails
		// with a readable value.
		if (!VerQueryValueW (block.data (), key.c_str (), reinterpret_cast<void**> (&value), &length))
			return L"<missing>";
		return std::wstring (value);
	}

	std::vector<char> block;
};

TEST_F (VersionResource, EveryStringOfTheModule)
{
	const std::pair<const wchar_t*, const wchar_t*> expected[] = {
	    {L"FileVersion", L"" KV_PROJECT_VERSION},
	    {L"ProductVersion", L"" KV_PROJECT_VERSION},
	    {L"ProductName", L"kv QUILL"},
	    {L"FileDescription", L"kv QUILL VST3 x86_64-win"},
	    {L"InternalName", L"kv QUILL VST3 x86_64-win"},
	    {L"OriginalFilename", L"KV_QUILL.vst3"},
	    {L"CompanyName", L"Korvel Soft"},
	};
	// The failure message narrows the wide name one character at a time, which keeps these
	// plain-ASCII names readable.
	for (const auto& [name, value] : expected)
		EXPECT_EQ (string (name), value) << std::string (name, name + wcslen (name));
}

TEST_F (VersionResource, FixedPartAndTranslation)
{
	VS_FIXEDFILEINFO* fixed = nullptr;
	UINT length = 0;
	ASSERT_TRUE (VerQueryValueW (block.data (), L"\\", reinterpret_cast<void**> (&fixed), &length));
	// The numbers of the project's "MAJOR.MINOR.PATCH", and 0.
	unsigned major = 0, minor = 0, patch = 0;
	// A version of "1.2.3" gives 0x00010002 for the high word pair and 0x00030000 for the low one,
	// the fourth number being 0.
	ASSERT_EQ (std::sscanf (KV_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
	EXPECT_EQ (fixed->dwFileVersionMS, (major << 16) | minor);
	EXPECT_EQ (fixed->dwFileVersionLS, patch << 16);
	EXPECT_EQ (fixed->dwProductVersionMS, (major << 16) | minor);
	EXPECT_EQ (fixed->dwProductVersionLS, patch << 16);
	EXPECT_EQ (fixed->dwFileOS, 0x40004u);
	EXPECT_EQ (fixed->dwFileType, 1u);

	WORD* translation = nullptr;
	ASSERT_TRUE (VerQueryValueW (block.data (), L"\\VarFileInfo\\Translation",
	                             reinterpret_cast<void**> (&translation), &length));
	// The translation block is made of pairs of 16-bit words, so four bytes are enough to hold the
	// first language and code page read next.
	ASSERT_GE (length, 4u);
	EXPECT_EQ (translation[0], 0x0409);
	EXPECT_EQ (translation[1], 1252);
}

TEST (Manifest, RequestsAsInvokerWithoutUiAccess)
{
	const std::wstring file = widen (kvhost::moduleFileInBundle (kvtest::bundlePath ()));
	// Loaded as a data file, so the resources can be read without running the module's code.
	HMODULE module = LoadLibraryExW (file.c_str (), nullptr, LOAD_LIBRARY_AS_DATAFILE);
	ASSERT_NE (module, nullptr);
	HRSRC resource = FindResourceW (module, MAKEINTRESOURCEW (2), MAKEINTRESOURCEW (24));
	ASSERT_NE (resource, nullptr);
	const char* text = static_cast<const char*> (LockResource (LoadResource (module, resource)));
	// The length comes from the resource size, because the manifest text need not end with a zero
	// byte.
	const std::string manifest (text, SizeofResource (module, resource));
	EXPECT_NE (manifest.find ("level=\"asInvoker\""), std::string::npos);
	EXPECT_NE (manifest.find ("uiAccess=\"false\""), std::string::npos);
	FreeLibrary (module);
}

} // namespace

#endif
