// Identity of the plug-in: class identifiers (published in hosts' projects; never change them),
// names shown to hosts (the version: plugversion.h).
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace kv {

const Steinberg::FUID kProcessorUID (0x2E0C69C0, 0x58614ECF, 0xA7E22149, 0x64AD69AA);
const Steinberg::FUID kControllerUID (0xD49BC5EE, 0x9A734568, 0xA126B3AC, 0x268970A9);

constexpr const char* kVendor = "Korvel Soft";
constexpr const char* kVendorUrl = "https://www.example.com";
constexpr const char* kVendorEmail = "mailto:info@example.com";

constexpr const char* kProductName = "kv QUILL";
constexpr const char* kControllerName = "kv QUILL Controller";
constexpr const char* kSdkVersionString = "VST 3.7.3";
constexpr const char* kProcessorSubCategories = "Fx|EQ";

} // namespace kv
