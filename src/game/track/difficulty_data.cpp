/*
 * Holds the difficulty steps and reads them from JSON, both the game's own table and an optional
 * override file in the data folder. Both parsers send their steps through ReadDifficulty, which
 * uses a FieldReader to check kinds and to keep the first error with its path, then checks the
 * ranges. SetDataFolder must come before InitList for an override to be found. InitList parses the
 * file, keeps the result for Lookup and copies matching values into the built-in table. A parser
 * that fails leaves its output untouched, so a half-read table is not put in force.
 */
#include "game/track/difficulty_data.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/storage/data_folder.h"
#include "engine/storage/json_text.h"
#include "game/core/game_manager.h"

namespace bexo {

namespace {

using nlohmann::json;

// An override file is a hand-tuned table of a few kilobytes; anything far larger is not one.
constexpr std::size_t kOverrideReadLimit = 1u << 20;

// What a step may hold, in the game's own table and in an override alike. The shipped table runs at 9 to
// 20 units per second for 30 to 120 s a step; beyond these bounds the road stops being playable (a hero too
// fast to steer, a run that never ends) or the schedule's sums stop fitting an int.
constexpr std::size_t kMaxSteps = 100;
constexpr std::size_t kMaxCarsPerStep = 32;
constexpr int kMaxRating = 9;
// With 100 steps of this length a table adds up to 360000 seconds, well inside an int.
constexpr int kMaxDurationSeconds = 3600;
constexpr float kMaxPlayerSpeed = 40.0f;
constexpr float kMaxBossDistance = 100000.0f;
constexpr float kMaxGap = 1000.0f;
constexpr float kMaxCarSpeed = 20.0f;
constexpr int kMaxCarCount = 10;

// A static inside a function is built on first use, so it is ready even for a call made while
// other global objects are still being set up.
std::string& DataPathStorage() {
    static std::string path;
    return path;
}
// Holds the same location as a path object, so that OverrideFileExists need not convert the string
// each time. SetDataFolder keeps the two in step.
std::filesystem::path& DataPathObject() {
    static std::filesystem::path path;
    return path;
}

/// Reads members of one record, remembering the first problem as "<at><member> must be ...".
class FieldReader {
public:
    // The string belongs to the caller and must be empty at the start, since ok() takes any text
    // in it as a failure. It must also outlive the reader.
    FieldReader(std::string& error, bool strict) : error_(error), strict_(strict) {}

    bool ok() const { return error_.empty(); }

    // Later problems are dropped, so the message names the first one. The result is false either
    // way, which lets a caller fail and return in one statement. The text is copied, so `what` may
    // point into a temporary.
    bool Fail(const std::string& at, const char* member, const char* what) {
        if (ok()) error_ = at + member + " " + what;
        return false;
    }

    /// Null when the member is absent: an error in strict mode, the default kept otherwise.
    const json* Member(const json& obj, const std::string& at, const char* member) {
        auto it = obj.find(member);
        if (it == obj.end()) {
            if (strict_) Fail(at, member, "is missing");
            return nullptr;
        }
        return &*it;
    }

    // When the value is absent or refused, out keeps what it held. The limit of 1e7 is a general
    // one; the tighter range of a member is tested in ReadDifficulty.
    void Number(const json& obj, const std::string& at, const char* member, float& out) {
        const json* v = Member(obj, at, member);
        if (!v) return;
        if (!v->is_number()) {
            Fail(at, member, "must be a number");
            return;
        }
        double d = v->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e7) {
            Fail(at, member, "must be a number");
            return;
        }
        out = static_cast<float>(d);
    }

    // Accepts three JSON forms: unsigned, signed, and a float without a fraction, so 30 and 30.0
    // both give 30 while 30.5 is refused. The limit of 1000000000 either way keeps the casts
    // within int.
    void Integer(const json& obj, const std::string& at, const char* member, int& out) {
        const json* v = Member(obj, at, member);
        if (!v) return;
        // Tested first, because is_number_integer is true for unsigned values as well and would
        // take them.
        if (v->is_number_unsigned()) {
            // Read as unsigned: a value past the signed range would otherwise come back negative.
            const unsigned long long n = v->get<unsigned long long>();
            if (n > 1000000000ULL) {
                Fail(at, member, "must be a whole number");
                return;
            }
            out = static_cast<int>(n);
            return;
        }
        if (v->is_number_integer()) {
            long long n = v->get<long long>();
            if (n < -1000000000LL || n > 1000000000LL) {
                Fail(at, member, "must be a whole number");
                return;
            }
            out = static_cast<int>(n);
            return;
        }
        if (v->is_number_float()) {
            double d = v->get<double>();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 1e9) {
                out = static_cast<int>(d);
                return;
            }
        }
        Fail(at, member, "must be a whole number");
    }

    // Null means absent or of the wrong kind. In lenient mode ok() tells the two apart; in strict
    // mode both are errors. Array follows the same rule.
    const json* Object(const json& obj, const std::string& at, const char* member) {
        const json* v = Member(obj, at, member);
        if (!v) return nullptr;
        if (!v->is_object()) {
            Fail(at, member, "must be an object");
            return nullptr;
        }
        return v;
    }

    const json* Array(const json& obj, const std::string& at, const char* member) {
        const json* v = Member(obj, at, member);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Fail(at, member, "must be an array");
            return nullptr;
        }
        return v;
    }

private:
    std::string& error_;
    bool strict_;
};

// Strict mode is the game's own table: every member present. The override file is read as the editor's JSON
// reader would: members it lacks keep their defaults, but a member of the wrong kind spoils it. In both,
// every value must lie in its range, so a step with no speed or no duration is refused too.
bool ReadDifficulty(FieldReader& r, const json& j, const std::string& at, const TemplateResolver* resolve,
                    Difficulty& d) {
    if (!j.is_object()) {
        // The path ends in a dot, ready for a member name; dropping it gives "steps[3] must be an
        // object".
        r.Fail(at.substr(0, at.size() - 1), "", "must be an object");
        return false;
    }
    // Looked up without Member, so a missing name is accepted in strict mode too.
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) return r.Fail(at, "name", "must be a string");
        d.name = it->get<std::string>();
    }
    r.Integer(j, at, "difficultyRating", d.difficultyRating);
    r.Integer(j, at, "durationOfDifficulty", d.durationOfDifficulty);
    r.Number(j, at, "playerSpeed", d.playerSpeed);
    r.Number(j, at, "bossDistance", d.bossDistance);
    if (const json* gap = r.Object(j, at, "gapBetweenObstacles")) {
        std::string g = at + "gapBetweenObstacles.";
        r.Number(*gap, g, "minimumDistance", d.gapBetweenObstacles.minimumDistance);
        r.Number(*gap, g, "maximumDistance", d.gapBetweenObstacles.maximumDistance);
    }
    if (!r.ok()) return false;
    if (const json* cars = r.Array(j, at, "obstacles")) {
        if (cars->size() > kMaxCarsPerStep)
            return r.Fail(at, "obstacles",
                          ("must list at most " + std::to_string(kMaxCarsPerStep) + " cars").c_str());
        // A list in the file replaces the step's cars as a whole and is not merged with them.
        d.obstacles.clear();
        d.obstacles.reserve(cars->size());
        for (size_t i = 0; i < cars->size(); ++i) {
            const json& c = (*cars)[i];
            // Built without the final dot, because the next test names the car itself. The dot is
            // added after it, for paths such as "steps[0].obstacles[2].speed".
            std::string ca = at + "obstacles[" + std::to_string(i) + "]";
            if (!c.is_object()) return r.Fail(ca, "", "must be an object");
            ca += ".";
            ObstacleData od;
            // With no resolver the template name is ignored and the reference stays empty; the
            // override is read that way.
            if (resolve) {
                const json* name = r.Member(c, ca, "obstacle");
                if (!name) return false;
                if (!name->is_string()) return r.Fail(ca, "obstacle", "must be the name of a car template");
                std::string why;
                if (!(*resolve)(name->get<std::string>(), od.obstacle, why))
                    return r.Fail(ca, "obstacle", why.c_str());
            }
            r.Number(c, ca, "speed", od.speed);
            r.Integer(c, ca, "probability", od.probability);
            if (const json* count = r.Object(c, ca, "count")) {
                std::string cc = ca + "count.";
                r.Integer(*count, cc, "minimumCount", od.count.minimumCount);
                r.Integer(*count, cc, "maximumCount", od.count.maximumCount);
            }
            if (!r.ok()) return false;
            std::string cc = ca + "count.";
            // The three count tests together hold both numbers within 0 to 10. The minimum needs
            // no upper test of its own, because it cannot exceed the maximum. A minimum of 3 with
            // a maximum of 2 fails on the second test.
            if (od.count.minimumCount < 0) return r.Fail(cc, "minimumCount", "must not be negative");
            if (od.count.maximumCount < od.count.minimumCount)
                return r.Fail(cc, "maximumCount", "must not be below minimumCount");
            if (od.count.maximumCount > kMaxCarCount)
                return r.Fail(cc, "maximumCount", "must be at most 10 cars");
            if (od.speed < 0.0f) return r.Fail(ca, "speed", "must not be negative");
            if (od.speed > kMaxCarSpeed) return r.Fail(ca, "speed", "must be at most 20");
            if (od.probability < 0 || od.probability > 100)
                return r.Fail(ca, "probability", "must be a percentage from 0 to 100");
            d.obstacles.push_back(std::move(od));
        }
    }
    // Catches an obstacles member that is missing in strict mode or is not an array: Array then
    // returned null and the block above was skipped.
    if (!r.ok()) return false;
    if (d.difficultyRating < 0 || d.difficultyRating > kMaxRating)
        return r.Fail(at, "difficultyRating", "must be a pattern rating from 0 to 9");
    if (d.durationOfDifficulty <= 0 || d.durationOfDifficulty > kMaxDurationSeconds)
        return r.Fail(at, "durationOfDifficulty", "must be from 1 to 3600 seconds");
    if (!(d.playerSpeed > 0.0f) || d.playerSpeed > kMaxPlayerSpeed)
        return r.Fail(at, "playerSpeed", "must be above 0 and at most 40");
    if (d.bossDistance < 0.0f || d.bossDistance > kMaxBossDistance)
        return r.Fail(at, "bossDistance", "must be from 0 to 100000");
    std::string g = at + "gapBetweenObstacles.";
    // The gap is bounded like the counts: a gap from 20 to 15 is reported against maximumDistance,
    // and the last test holds both ends to 1000.
    if (!(d.gapBetweenObstacles.minimumDistance > 0.0f))
        return r.Fail(g, "minimumDistance", "must be above 0");
    if (d.gapBetweenObstacles.maximumDistance < d.gapBetweenObstacles.minimumDistance)
        return r.Fail(g, "maximumDistance", "must not be below minimumDistance");
    if (d.gapBetweenObstacles.maximumDistance > kMaxGap)
        return r.Fail(g, "maximumDistance", "must be at most 1000");
    return true;
}

// Rounds to four decimals: 16.7 held as a float scales to about 167000.0076, rounds to 167000 and
// comes back as 16.7.
double Tidy(float v) {
    // Floats written as doubles would show their binary noise (16.7 as 16.700000762939453).
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

}  // namespace

void DifficultyData::SetDataFolder(const std::filesystem::path& folder) {
    // An empty folder switches the override off: OverrideFileExists is then false and InitList
    // leaves the table alone.
    if (folder.empty()) {
        DataPathStorage().clear();
        DataPathObject().clear();
        return;
    }
    DataPathStorage() = folder.string() + "/" + kOverrideFileName;
    DataPathObject() = DataPathStorage();
}

const std::string& DifficultyData::GetDataPath() {
    return DataPathStorage();
}

bool DifficultyData::OverrideFileExists() {
    const std::filesystem::path& p = DataPathObject();
    if (p.empty()) return false;
    // This form reports through the error code instead of throwing. A path that cannot be examined
    // counts as no file, and so does a directory.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

const Difficulty& DifficultyData::GetDifficulty() const {
    return Lookup(GameManager::GameDifficulty());
}

// The disk is asked for the override whenever loaded steps are held, so if the file goes away
// lookups return to the difficulty list.
const Difficulty& DifficultyData::Lookup(int number) const {
    // A default step that outlives the call, so that an empty table still has something to return
    // by reference.
    static const Difficulty kNone;
    const std::vector<Difficulty>* list = &difficulty;
    // An override that holds no steps cannot serve a lookup; the built-in table does.
    if (dataHandler && !dataHandler->modifiedDifficulty.empty() && OverrideFileExists())
        list = &dataHandler->modifiedDifficulty;
    if (list->empty()) return kNone;
    // The last step is left out of the search because it is the answer for a rating found nowhere.
    // With ratings 1, 2 and 3, asking for 2 gives the second step and asking for 7 gives the
    // third. Where steps share a rating, the first of them is used.
    for (size_t i = 0; i + 1 < list->size(); ++i)
        if ((*list)[i].difficultyRating == number) return (*list)[i];
    return list->back();
}

bool DifficultyData::InitList() {
    // Having no override is an ordinary case and counts as success.
    if (!OverrideFileExists()) return true;
    const std::string& path = GetDataPath();
    std::string why;
    DataHandler loaded;
    std::optional<std::string> text = ReadFile(DataPathObject(), &why, kOverrideReadLimit);
    bool usable = text && ParseDataHandler(*text, loaded, &why);
    // ParseDataHandler accepts an empty list, so the rule that an override needs at least one step
    // is kept here.
    if (usable && loaded.modifiedDifficulty.empty()) {
        usable = false;
        why = "modifiedDifficulty holds no steps";
    }
    if (!usable) {
        Debug::LogWarning("DifficultyData: the override " + path + " cannot be used (" + why +
                          "); the built-in difficulty table stays in force and the file is left as it is");
        // Drops the steps of an earlier successful load, so that Lookup goes back to the
        // difficulty list.
        if (dataHandler) dataHandler->modifiedDifficulty.clear();
        return false;
    }
    if (!dataHandler) dataHandler = std::make_unique<DataHandler>();
    *dataHandler = std::move(loaded);

    const std::vector<Difficulty>& over = dataHandler->modifiedDifficulty;
    // The last entry keeps its values; a shorter override reaches only as far as it goes.
    size_t n = difficulty.empty() ? 0 : std::min(difficulty.size() - 1, over.size());
    // Steps pair up by position, not by rating. With 6 built-in steps, an override of 8 changes
    // the first 5 and one of 3 changes the first 3.
    for (size_t i = 0; i < n; ++i) {
        Difficulty& d = difficulty[i];
        const Difficulty& o = over[i];
        d.difficultyRating = o.difficultyRating;
        d.durationOfDifficulty = o.durationOfDifficulty;
        d.playerSpeed = o.playerSpeed;
        d.gapBetweenObstacles = o.gapBetweenObstacles;
        // Cars pair up by position as well, and extra ones on either side are passed over. The car
        // templates, the step's name and its bossDistance stay the built-in ones.
        size_t m = std::min(d.obstacles.size(), o.obstacles.size());
        for (size_t k = 0; k < m; ++k) {
            d.obstacles[k].speed = o.obstacles[k].speed;
            d.obstacles[k].probability = o.obstacles[k].probability;
            d.obstacles[k].count = o.obstacles[k].count;
        }
    }
    return true;
}

// Reads the game's own table in strict mode. The label opens each error message, and out is
// replaced only once the whole table has been read.
bool ParseDifficultyTable(std::string_view text, std::string_view label, const TemplateResolver& resolve,
                          std::vector<Difficulty>& out, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& msg) {
        if (error) *error = std::string(label) + ": " + msg;
        return false;
    };
    json j;
    if (!ParseJsonText(text, j, &why)) return fail(why);
    if (!j.is_object()) return fail("must be an object with \"steps\"");
    auto it = j.find("steps");
    if (it == j.end()) return fail("steps is missing");
    if (!it->is_array()) return fail("steps must be an array");
    if (it->empty()) return fail("steps must hold at least one step");
    if (it->size() > kMaxSteps)
        return fail("steps must hold at most " + std::to_string(kMaxSteps) + " steps");
    std::vector<Difficulty> steps;
    steps.reserve(it->size());
    // The reader writes into the same string that is passed to fail below, so a step's message
    // reaches the caller with the label in front.
    FieldReader r(why, true);
    // Every member's kind is checked before it is read; the catch is the backstop that keeps a fault the
    // checks missed a message rather than a terminated start.
    try {
        for (size_t i = 0; i < it->size(); ++i) {
            Difficulty d;
            if (!ReadDifficulty(r, (*it)[i], "steps[" + std::to_string(i) + "].",
                                resolve ? &resolve : nullptr, d))
                return fail(why);
            steps.push_back(std::move(d));
        }
    } catch (const json::exception& e) {
        return fail(std::string("steps cannot be read (") + e.what() + ")");
    }
    out = std::move(steps);
    return true;
}

// Reads in lenient mode. Its messages carry no label, since InitList adds the file's path itself.
bool ParseDataHandler(std::string_view text, DataHandler& out, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& msg) {
        if (error) *error = msg;
        return false;
    };
    json j;
    if (!ParseJsonText(text, j, &why)) return fail(why);
    if (!j.is_object()) return fail("the file must hold an object with \"modifiedDifficulty\"");
    auto it = j.find("modifiedDifficulty");
    if (it == j.end()) return fail("modifiedDifficulty is missing");
    if (!it->is_array()) return fail("modifiedDifficulty must be an array");
    if (it->size() > kMaxSteps)
        return fail("modifiedDifficulty must hold at most " + std::to_string(kMaxSteps) + " steps");
    DataHandler h;
    h.modifiedDifficulty.reserve(it->size());
    // Lenient reading lets a step omit members, but the range checks still run on the values it
    // ends up with, defaults included.
    FieldReader r(why, false);
    try {
        for (size_t i = 0; i < it->size(); ++i) {
            Difficulty d;
            if (!ReadDifficulty(r, (*it)[i], "modifiedDifficulty[" + std::to_string(i) + "].", nullptr, d))
                return fail(why);
            h.modifiedDifficulty.push_back(std::move(d));
        }
    } catch (const json::exception& e) {
        return fail(std::string("modifiedDifficulty cannot be read (") + e.what() + ")");
    }
    out = std::move(h);
    return true;
}

// The ordered JSON type keeps members in the order they are added here, where the plain one would
// sort them by name.
std::string DataHandlerToJson(const DataHandler& handler) {
    nlohmann::ordered_json root;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Difficulty& d : handler.modifiedDifficulty) {
        nlohmann::ordered_json e;
        e["name"] = d.name;
        e["difficultyRating"] = d.difficultyRating;
        e["durationOfDifficulty"] = d.durationOfDifficulty;
        e["playerSpeed"] = Tidy(d.playerSpeed);
        e["bossDistance"] = Tidy(d.bossDistance);
        e["gapBetweenObstacles"] = {{"minimumDistance", Tidy(d.gapBetweenObstacles.minimumDistance)},
                                    {"maximumDistance", Tidy(d.gapBetweenObstacles.maximumDistance)}};
        nlohmann::ordered_json cars = nlohmann::ordered_json::array();
        for (const ObstacleData& o : d.obstacles) {
            nlohmann::ordered_json c;
            GameObject* tpl = o.obstacle.get();
            // A car without a template is written as null. That does not stop the text from being
            // read back, because ParseDataHandler passes no resolver and so does not look at this
            // member.
            c["obstacle"] = tpl ? nlohmann::ordered_json(tpl->name) : nlohmann::ordered_json(nullptr);
            c["speed"] = Tidy(o.speed);
            c["probability"] = o.probability;
            c["count"] = {{"minimumCount", o.count.minimumCount}, {"maximumCount", o.count.maximumCount}};
            cars.push_back(std::move(c));
        }
        e["obstacles"] = std::move(cars);
        list.push_back(std::move(e));
    }
    root["modifiedDifficulty"] = std::move(list);
    return root.dump(2);
}

}  // namespace bexo
