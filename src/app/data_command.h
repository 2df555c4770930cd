// `bexo data show|check`: the player's stored settings and missions file, read without changing them.
#pragma once

#include <ostream>

namespace bexo {

/// argv[0] is "data". `show` prints one JSON object with every setting and the missions file; `check`
/// prints one line per problem. Returns the exit code: 0 clean (or shown), 1 problems found, 2 bad usage.
int RunDataCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace bexo
