/*
 * Parses the `data` command line, reads the stored settings and the missions file once, and then
 * either prints them as JSON or lists what is wrong with them. Both verbs work from the same two
 * results, so `show` and `check` judge the same reading of the files. For `check`, the problems
 * found while reading come first, and the two Check functions append to that one list. The exit
 * code depends on whether the list ended up empty.
 */
#include "app/data_command.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "content/patterns_assets.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/settings_store.h"
#include "game/missions/mission_data.h"
#include "game/missions/missions_file.h"

namespace bexo {

namespace {

using nlohmann::json;

constexpr const char* kUsage = "usage: bexo data show|check [--data-dir DIR]\n";

// A float as its shortest text reads back as the same float; through a double it prints that short text.
json FloatJson(float f) {
    // The shortest text of a float is far below 32 characters, so the result code of to_chars is
    // not looked at.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    // For 0.1f the text is "0.1", and strtod turns that into the double 0.1, which JSON prints as
    // 0.1. Converting the float straight to double would print 0.10000000149011612.
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

// The record holds usable values only when `state` is Read; `error` is the text to show when it is
// Damaged.
struct MissionsRead {
    MissionsFileState state = MissionsFileState::Missing;
    CompletedMissionsRecord record;
    std::string error;
};

// Problems that stored values can have even when every row reads: counts that may never go below zero.
void CheckSettingValues(const SettingsInspection& s, const std::filesystem::path& file,
                        std::vector<std::string>& problems) {
    for (const SettingsInspection::Row& row : s.rows) {
        // Only these four keys are checked for sign; a negative value under another key passes
        // without a word.
        const bool counter = row.key == "TotalCredits" || row.key == "LifetimeCredits" ||
                             row.key == "RecordDistance" || row.key == "PlayerReviveCount";
        if (!counter) continue;
        // A value that is neither int nor float counts as 0.0 here, so text under a counter's key
        // is not reported as negative. Ints go through double too, so -5 is printed as -5.000000.
        const double v = std::holds_alternative<int>(row.value)     ? std::get<int>(row.value)
                         : std::holds_alternative<float>(row.value) ? std::get<float>(row.value)
                                                                    : 0.0;
        if (v < 0)
            problems.push_back(file.string() + ": \"" + row.key + "\" is negative (" + std::to_string(v) +
                               "); the game reads it as 0");
    }
}

void CheckMissions(const MissionsRead& m, const std::filesystem::path& file,
                   std::vector<std::string>& problems) {
    // A damaged file gives one problem and no more, because its indices cannot be relied on for
    // the range checks below.
    if (m.state == MissionsFileState::Damaged) {
        problems.push_back(file.string() + ": " + m.error);
        return;
    }
    // A missing file is no problem.
    if (m.state != MissionsFileState::Read) return;
    MissionData table;
    std::string why;
    // The game's own mission table is loaded only once the player's file has been read, since it
    // serves just to bound the indices.
    if (!LoadMissionData(content::AssetDataDir() / "missions.json", table, &why)) {
        problems.push_back("the game's mission table cannot be read: " + why);
        return;
    }
    // Valid indices run from 0 to count - 1: with 20 missions, 19 passes while 20 and -1 are
    // reported.
    const auto count = static_cast<int32_t>(table.missions.size());
    if (m.record.selectedMissionIndex < 0 || m.record.selectedMissionIndex >= count)
        problems.push_back(file.string() + ": the current mission " +
                           std::to_string(m.record.selectedMissionIndex) + " is not one of the game's " +
                           std::to_string(count) + " missions");
    for (int32_t index : m.record.completedMissions)
        if (index < 0 || index >= count)
            problems.push_back(file.string() + ": the completed mission " + std::to_string(index) +
                               " is not one of the game's " + std::to_string(count) + " missions");
}

}  // namespace

int RunDataCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::string_view verb;
    std::filesystem::path dir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // As the last argument, `--data-dir` has no folder after it and falls through to the
        // "unexpected" branch. So does a second verb, because `verb` is then no longer empty.
        if (a == "--data-dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a.starts_with("--data-dir=")) {
            // 11 is the length of "--data-dir=". An empty remainder leaves `dir` empty, and the
            // default folder is used.
            dir = std::string(a.substr(11));
        } else if (verb.empty() && (a == "show" || a == "check")) {
            verb = a;
        } else {
            err << "bexo: data: unexpected '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    if (verb.empty()) {
        err << kUsage;
        return 2;
    }
    if (dir.empty()) dir = DefaultDataDir();

    const std::filesystem::path settingsFile = dir / kSettingsFileName;
    const std::filesystem::path missionsFile = dir / kMissionsFileName;
    const SettingsInspection settings = SettingsStore::Inspect(settingsFile);
    MissionsRead missions;
    missions.state = ReadMissionsFile(missionsFile, missions.record, &missions.error);

    if (verb == "show") {
        json j;
        j["dataDir"] = dir.string();
        json rows = json::object();
        for (const SettingsInspection::Row& row : settings.rows) {
            if (const int* i = std::get_if<int>(&row.value))
                rows[row.key] = *i;
            else if (const float* f = std::get_if<float>(&row.value))
                rows[row.key] = FloatJson(*f);
            else
                rows[row.key] = std::get<std::string>(row.value);
        }
        j["settings"] = std::move(rows);
        // This key appears only when there is something to report, so its absence means the
        // settings gave no problems.
        if (!settings.problems.empty()) j["settingsProblems"] = settings.problems;
        if (missions.state == MissionsFileState::Damaged) {
            j["missions"] = {{"error", missions.error}};
        } else if (missions.state == MissionsFileState::Missing) {
            // JSON null stands for no missions file, which keeps it apart from a damaged one,
            // shown as an object with an `error` field.
            j["missions"] = nullptr;
        } else {
            json m;
            m["selectedMissionIndex"] = missions.record.selectedMissionIndex;
            // A list stored as null is shown as null and not as [], so the two can be told apart.
            m["completedMissions"] =
                missions.record.listIsNull ? json(nullptr) : json(missions.record.completedMissions);
            j["missions"] = std::move(m);
        }
        out << j.dump(2) << "\n";
        return 0;
    }

    std::vector<std::string> problems = settings.problems;
    CheckSettingValues(settings, settingsFile, problems);
    CheckMissions(missions, missionsFile, problems);
    for (const std::string& p : problems)
        out << p << "\n";
    return problems.empty() ? 0 : 1;
}

}  // namespace bexo
