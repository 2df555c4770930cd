/*
 * Turns the argument list into an Options, checking each value as it is met and stopping at the
 * first bad one with a message. Options that take a value share one local helper, which accepts
 * both `--name value` and `--name=value`. Number options go through strict parsers that must use
 * up the whole text, followed by a range check. Since arguments are handled from left to right, a
 * repeated option overrides the earlier one.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "content/look/outfit_look.h"

namespace bexo {

const char* UsageText() {
    return "usage: bexo [--headless] [--autoplay] [--seconds N] [--seed S] [--data-dir DIR] [--report "
           "json|text]\n"
           "            [--screenshot FILE.png [--after SECONDS | --after-crash SECONDS]] [--fps] [--measure "
           "SECONDS]\n"
           "            [--outfit NAME]  (an outfit or skin for the hero to wear from the start)\n"
           "       bexo data show|check [--data-dir DIR]\n";
}

namespace {
// strtod needs a terminated string, which a string_view does not promise, hence the copy. The
// whole text must be used up, so "5s" fails, and the finite check turns away "inf", "nan" and
// overflowing input such as "1e999". `v` is written even when the result is false.
bool ParseDouble(std::string_view s, double& v) {
    if (s.empty()) return false;
    std::string tmp(s);
    char* end = nullptr;
    v = std::strtod(tmp.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}
// The comparison is exact, so upper and lower case must match the listed name.
bool KnownOutfit(std::string_view name) {
    for (auto list : {look::OutfitNames(), look::SkinIds()})
        for (std::string_view n : list)
            if (n == name) return true;
    return false;
}
// from_chars takes no sign or leading space for an unsigned number, so "-1" and "+1" fail, as does
// a value past 64 bits. The pointer check refuses leftovers such as the "x" in "12x".
bool ParseU64(std::string_view s, uint64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// `error` must not be null, as failures write to it unchecked. On failure `o` keeps whatever was
// set before the bad argument.
bool ParseOptions(int argc, const char* const* argv, Options& o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        std::string_view value;
        bool hasInline = false;
        // The split is at the first '=', so `--data-dir=a=b` gives the folder "a=b". Only
        // arguments starting with "--" are split.
        if (size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasInline = true;
        }
        // Fetches the current option's value. Without an inline value it takes the next argument
        // and moves `i` past it, whatever that looks like: in `--seconds --fps`, "--fps" becomes
        // the value and then fails as a number.
        auto next = [&](std::string_view& v) {
            if (hasInline) {
                v = value;
                return true;
            }
            if (i + 1 >= argc) {
                *error = "bexo: option '" + std::string(a) + "' needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--fps") {
            o.fps = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later on the line still wins over the
            // help text.
            o.help = true;
        } else if (a == "--seconds") {
            if (!next(v)) return false;
            // The parse comes first, so the range test never sees NaN, which would slip through
            // both comparisons. Both ends of the range are allowed.
            if (!ParseDouble(v, o.seconds) || o.seconds < 0 || o.seconds > 1e7) {
                *error = "bexo: --seconds needs a number of seconds from 0 to 10000000, not '" +
                         std::string(v) + "'";
                return false;
            }
        } else if (a == "--after") {
            if (!next(v)) return false;
            if (!ParseDouble(v, o.after) || o.after < 0 || o.after > 3600) {
                *error =
                    "bexo: --after needs a number of seconds from 0 to 3600, not '" + std::string(v) + "'";
                return false;
            }
        } else if (a == "--after-crash") {
            if (!next(v)) return false;
            // Zero is a real choice here, the moment of the crash itself. "Off" is the default of
            // -1, which cannot be typed because negatives are refused.
            if (!ParseDouble(v, o.afterCrash) || o.afterCrash < 0 || o.afterCrash > 60) {
                *error = "bexo: --after-crash needs a number of seconds from 0 to 60, not '" +
                         std::string(v) + "'";
                return false;
            }
        } else if (a == "--measure") {
            if (!next(v)) return false;
            // Zero is refused, unlike for the other times, because a `measure` of 0 means that no
            // measuring run was asked for.
            if (!ParseDouble(v, o.measure) || o.measure <= 0 || o.measure > 3600) {
                *error = "bexo: --measure needs a number of seconds above 0 and up to 3600, not '" +
                         std::string(v) + "'";
                return false;
            }
        } else if (a == "--seed") {
            if (!next(v)) return false;
            if (!ParseU64(v, o.seed)) {
                *error = "bexo: --seed needs a whole number from 0 up, not '" + std::string(v) + "'";
                return false;
            }
        } else if (a == "--data-dir") {
            if (!next(v)) return false;
            // An empty folder name would read as "none given" further on, so it is refused instead
            // of quietly choosing another folder.
            if (v.empty()) {
                *error = "bexo: --data-dir needs a folder";
                return false;
            }
            o.dataDir = std::string(v);
        } else if (a == "--report") {
            if (!next(v)) return false;
            if (v != "json" && v != "text") {
                *error = "bexo: --report takes 'json' or 'text', not '" + std::string(v) + "'";
                return false;
            }
            o.report = std::string(v);
        } else if (a == "--outfit") {
            if (!next(v)) return false;
            if (!KnownOutfit(v)) {
                // The list of names is put together only for the message, from the same two lists
                // KnownOutfit searches, so the two cannot disagree.
                std::string names;
                for (auto list : {look::OutfitNames(), look::SkinIds()})
                    for (std::string_view n : list)
                        names += (names.empty() ? "" : ", ") + std::string(n);
                *error = "bexo: --outfit takes one of " + names + ", not '" + std::string(v) + "'";
                return false;
            }
            o.outfit = std::string(v);
        } else if (a == "--screenshot") {
            if (!next(v)) return false;
            o.screenshot = std::string(v);
        } else {
            *error = "bexo: unknown option '" + std::string(argv[i]) + "' (bexo --help lists the options)";
            return false;
        }
    }
    return true;
}

}  // namespace bexo
