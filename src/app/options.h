// The command line of the game.
#pragma once

#include <cstdint>
#include <string>

namespace bexo {

struct Options {
    bool headless = false;
    bool autoplay = false;
    double seconds = 60.0;
    uint64_t seed = 1;
    std::string dataDir;  // empty: the user's data folder
    std::string report;   // "", "json" or "text"
    std::string screenshot;
    double after = 3.0;
    /// >= 0: the screenshot waits for the hero's first crash and is taken this many seconds after it.
    double afterCrash = -1.0;
    bool fps = false;
    double measure = 0.0;  // > 0: the window's measuring run, this many seconds of autopilot play
    std::string outfit;    // a developer's pick: the outfit or skin the hero wears from the start
    bool help = false;
};

/// Parses argv; on a bad or unknown flag returns false with a one-line message.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string* error);
const char* UsageText();

}  // namespace bexo
