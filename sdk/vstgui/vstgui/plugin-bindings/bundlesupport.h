// Where a plug-in bundle keeps the toolkit's resources: the module file lies in
// <bundle>/Contents/<platform>/, the resources in <bundle>/Contents/Resources/.
#pragma once

#include <optional>
#include <string>

namespace VSTGUI {

/** The resources folder (without final separator) for a module file path: the path cut at its
    last separator twice, then "Resources" appended. Empty when either cut finds no separator. */
std::optional<std::string> resourcePathForModule (const std::string& modulePath, char separator);

/** The full UTF-8 path of the module file that contains this code, whatever its length;
    empty when the platform cannot tell. */
std::string currentModulePath ();

} // namespace VSTGUI
