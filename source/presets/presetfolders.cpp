/*
 * Builds the list of preset folders for the platform from the user's home or known folders plus
 * the vendor and product names, and joins folder and file names with the platform's separator.
 * platformPresetFolders only gathers the platform's inputs and hands them to linuxPresetFolders or
 * windowsPresetFolders, which assemble strings from whatever they are given.
 */
#include "presets/presetfolders.h"

#include "params/plugids.h"

#if defined(_WIN32)
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <cstdlib>
#endif

namespace kv {
namespace {

// The user's own folder, first in the menu on either platform.
constexpr const char* kUserHeading = "Your presets";

std::string productSubfolder (char separator)
{
	return std::string (kVendor) + separator + kProductName;
}

#if defined(_WIN32)
std::string utf8Of (const wchar_t* text)
{
	// The first call only measures; with length -1 the count includes the terminating zero, so 1
	// or less means empty or unconvertible text. The buffer takes that size and the zero is cut
	// off after the second call.
	const int size = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
	if (size <= 1)
		return {};
	std::string out (static_cast<size_t> (size), '\0');
	WideCharToMultiByte (CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
	out.resize (static_cast<size_t> (size - 1));
	return out;
}

std::string knownFolder (REFKNOWNFOLDERID id)
{
	PWSTR path = nullptr;
	std::string result;
	// The buffer is freed on success and failure alike.
	if (SUCCEEDED (SHGetKnownFolderPath (id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
		result = utf8Of (path);
	CoTaskMemFree (path);
	return result;
}
#endif

} // namespace

#if defined(_WIN32)
std::string roamingAppDataFolder ()
{
	return knownFolder (FOLDERID_RoamingAppData);
}
#endif

std::string pathInFolder (const std::string& folder, const std::string& fileName)
{
#if defined(_WIN32)
	return folder + "\\" + fileName;
#else
	return folder + "/" + fileName;
#endif
}

std::vector<PresetFolder> linuxPresetFolders (const std::string& home)
{
	const std::string product = productSubfolder ('/');
	std::vector<PresetFolder> folders;
	// A HOME that is unset, empty or relative gives no user folder.
	if (!home.empty () && home[0] == '/')
		folders.push_back ({home + "/.vst3/presets/" + product, kUserHeading});
	// The system folders are listed whether or not they exist; a missing one yields no group when
	// scanned, since its canonical path cannot be found.
	folders.push_back ({"/usr/local/share/vst3/presets/" + product, "Installed (/usr/local)"});
	folders.push_back ({"/usr/share/vst3/presets/" + product, "Installed (/usr)"});
	return folders;
}

std::vector<PresetFolder> windowsPresetFolders (const std::string& documents, const std::string& programData)
{
	const std::string product = productSubfolder ('\\');
	std::vector<PresetFolder> folders;
	// An empty string from knownFolder leaves that folder out instead of making a path relative to
	// the current folder.
	if (!documents.empty ())
		folders.push_back ({documents + "\\VST3 Presets\\" + product, kUserHeading});
	if (!programData.empty ())
		folders.push_back ({programData + "\\VST3 Presets\\" + product, "Installed for everybody"});
	return folders;
}

std::vector<PresetFolder> platformPresetFolders ()
{
#if defined(_WIN32)
	return windowsPresetFolders (knownFolder (FOLDERID_Documents), knownFolder (FOLDERID_ProgramData));
#else
	const char* home = std::getenv ("HOME");
	return linuxPresetFolders (home ? home : "");
#endif
}

} // namespace kv
