// "match": fits kv QUILL's six bands and Level so that SOURCE, played through them, takes
// REF's tone; prints the settings and the residual and writes a preset, a plot and the curves.
#pragma once

#include "arguments.h"

#include <ostream>
#include <string>
#include <vector>

namespace kvhost {

/** The options match accepts besides the settings (for kept bands) and SOURCE. */
Arguments parseMatchArguments (const std::vector<std::string>& arguments);

/** Reports to out, warns on err; throws CommandError. Writes no file unless all succeed. */
void runMatch (const Arguments& arguments, std::ostream& out, std::ostream& err);

} // namespace kvhost
