// The game's entry: command line, data folder and settings, and the headless runner with its report.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace bexo {

int RunMain(int argc, const char* const* argv);
/// Runs the frame loop with no window at a fixed 60 Hz step; prints the report to `out`.
int RunHeadless(const Options& options, std::ostream& out);

}  // namespace bexo
