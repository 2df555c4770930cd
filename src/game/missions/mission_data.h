// The missions a player is given one at a time, read from assets/data/missions.json.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bexo {

/// The check a mission runs at the end of a run, resolved from its name when the table is read.
enum class MissionCheck {
    Unknown,           // a name the game does not know: never met
    NoCounter,         // a name the game knows but counts nothing for yet: never met
    CollectPoint,      // coins of the run >= parameter
    Petrol,            // distance of the run >= parameter
    DodgeObstracle,    // dodges of the run >= parameter
    Vorkan,            // traffic clears of the run >= parameter
    Tyko,              // companions of the run >= parameter
    Boost,             // boosts of the run >= parameter
    Crash,             // crashes in a row >= parameter
    BeatPersonalBest,  // the run went past the record it began with
    Revive,            // the run was revived
};

/// The check a method name stands for.
MissionCheck MissionCheckFor(std::string_view methodToCall);

struct Mission {
    std::string methodToCall;
    float parameter = -1.0f;
    std::string description;
    MissionCheck check = MissionCheck::Unknown;
};

struct MissionData {
    std::vector<Mission> missions;
};

/// Reads {"missions": [{"methodToCall": "...", "parameter": 50, "description": "..."}, ...]};
/// "parameter" may be left out (-1). On failure `error` is "<label>: missions[3].parameter must be a
/// number" style and `out` is untouched.
bool ParseMissionData(std::string_view text, std::string_view label, MissionData& out, std::string* error);
/// ParseMissionData on the file's text; a file that cannot be read is an error naming it.
bool LoadMissionData(const std::filesystem::path& file, MissionData& out, std::string* error);

}  // namespace bexo
