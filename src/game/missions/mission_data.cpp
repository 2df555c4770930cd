/*
 * Turns the mission table's JSON text into MissionData and reports the first fault with its label
 * and its place in the document. LoadMissionData reads the file and passes the text to
 * ParseMissionData, which resolves each method name through MissionCheckFor. Entries gather in a
 * local table that replaces the caller's only after the last one has passed. An unlisted method
 * name is no failure: that mission loads with the Unknown check.
 */
#include "game/missions/mission_data.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/storage/data_folder.h"

namespace bexo {

namespace {

using nlohmann::json;

// A table of missions is a few kilobytes.
constexpr std::size_t kReadLimit = 1u << 20;

// Returns false in every case, so a caller can report and leave in one return statement; a null
// error drops the message.
bool Fail(std::string* error, std::string_view label, const std::string& what) {
    if (error) *error = std::string(label) + ": " + what;
    return false;
}

}  // namespace

MissionCheck MissionCheckFor(std::string_view name) {
    struct Entry {
        std::string_view name;
        MissionCheck check;
    };
    // Names match exactly, case included, so "crash" gives Unknown. The NoCounter entries keep
    // recognized names apart from misspelled ones.
    static constexpr Entry kChecks[] = {
        {"CollectPoint", MissionCheck::CollectPoint},
        {"Petrol", MissionCheck::Petrol},
        {"DodgeObstracle", MissionCheck::DodgeObstracle},
        {"Vorkan", MissionCheck::Vorkan},
        {"Tyko", MissionCheck::Tyko},
        {"Boost", MissionCheck::Boost},
        {"Crash", MissionCheck::Crash},
        {"BeatPersonalBest", MissionCheck::BeatPersonalBest},
        {"Revive", MissionCheck::Revive},
        {"PetrolOneWorld", MissionCheck::NoCounter},
        {"PetrolTwoWorld", MissionCheck::NoCounter},
        {"PetrolThreeWorld", MissionCheck::NoCounter},
        {"PetrolFourWorld", MissionCheck::NoCounter},
        {"Taktaki", MissionCheck::NoCounter},
        {"Destroyer", MissionCheck::NoCounter},
        {"Protector", MissionCheck::NoCounter},
        {"Hunter", MissionCheck::NoCounter},
        {"Tackstar", MissionCheck::NoCounter},
        {"Bigshot", MissionCheck::NoCounter},
        {"ValiantClone", MissionCheck::NoCounter},
        {"Skaarn", MissionCheck::NoCounter},
    };
    for (const Entry& e : kChecks)
        if (e.name == name) return e.check;
    return MissionCheck::Unknown;
}

bool ParseMissionData(std::string_view text, std::string_view label, MissionData& out, std::string* error) {
    json root;
    try {
        // The parser throws on malformed text; catching it here turns that into the same false
        // result as the other faults.
        root = json::parse(text);
    } catch (const json::exception& e) {
        return Fail(error, label, std::string("is not JSON (") + e.what() + ")");
    }
    if (!root.is_object()) return Fail(error, label, "must hold a JSON object");
    auto list = root.find("missions");
    if (list == root.end()) return Fail(error, label, "missions is missing");
    if (!list->is_array()) return Fail(error, label, "missions must be an array");
    MissionData data;
    data.missions.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& m = (*list)[i];
        const std::string at = "missions[" + std::to_string(i) + "]";
        if (!m.is_object()) return Fail(error, label, at + " must be an object");
        Mission mission;
        // Both strings are required and share the same checks. The first letter then picks the
        // member to fill, and anything but 'm' goes to the description, so a third name would need
        // another way to choose.
        for (const char* field : {"methodToCall", "description"}) {
            auto it = m.find(field);
            if (it == m.end()) return Fail(error, label, at + "." + field + " is missing");
            if (!it->is_string()) return Fail(error, label, at + "." + field + " must be a string");
            (field[0] == 'm' ? mission.methodToCall : mission.description) = it->get<std::string>();
        }
        // Leaving the key out keeps the default of -1, but an explicit null counts as present and
        // fails the number test.
        if (auto p = m.find("parameter"); p != m.end()) {
            if (!p->is_number()) return Fail(error, label, at + ".parameter must be a number");
            // The range is checked as a double before narrowing, because converting a value beyond
            // float's range is undefined. The limits themselves pass.
            const double v = p->get<double>();
            if (!std::isfinite(v) || std::fabs(v) > 1e9)
                return Fail(error, label, at + ".parameter must be a number between -1e9 and 1e9");
            mission.parameter = static_cast<float>(v);
        }
        mission.check = MissionCheckFor(mission.methodToCall);
        data.missions.push_back(std::move(mission));
    }
    out = std::move(data);
    return true;
}

bool LoadMissionData(const std::filesystem::path& file, MissionData& out, std::string* error) {
    std::string why;
    std::optional<std::string> text = ReadFile(file, &why, kReadLimit);
    if (!text) {
        if (error) *error = why;
        return false;
    }
    // The path serves as the label, so a fault in the text names the file it came from.
    return ParseMissionData(*text, file.string(), out, error);
}

}  // namespace bexo
