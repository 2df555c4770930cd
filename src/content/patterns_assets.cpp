/*
 * Turns three JSON files into one checked PatternAssets and works out from it how many cars of
 * each template a pool needs. The car templates are read first, because the patterns and the
 * difficulty table name their cars and those names are turned into indexes into the car list. Each
 * reader stops at its first problem and reports it with the file and the field. The readers fill a
 * local result, which reaches the caller only when all of them have succeeded.
 */
#include "content/patterns_assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/storage/data_folder.h"
#include "engine/storage/json_text.h"

#ifndef BEXO_ASSET_DIR
#define BEXO_ASSET_DIR "assets"
#endif

namespace bexo::content {

namespace {

using nlohmann::json;

// Ratings run from 0 to 9 and serve as indexes into the group list. The error text for a bad
// rating spells out the 9, so the two change together.
constexpr int kRatings = 10;
constexpr int kMinPatternsPerGroup = 4;
constexpr float kBlockLength = 35.0f;
// Four blocks carry patterns at once; a spare or two covers the frame in which a retired block's cars are
// on their way home while the next block takes its own.
constexpr int kBlocksWithPatterns = 4;
constexpr int kSparePerTemplate = 2;
constexpr size_t kReadLimit = 4u << 20;

// Picks the file name shown in messages. equivalent compares the folders themselves rather than
// their spelling, so the standard folder gets the short label however it was written. With an
// error code it returns false instead of throwing, so a folder that does not exist falls through
// to its full path.
std::string Label(const std::filesystem::path& dir, const char* file) {
    std::error_code ec;
    if (std::filesystem::equivalent(dir, AssetDataDir(), ec)) return std::string("assets/data/") + file;
    return (dir / file).string();
}

/// The first problem found in one file, as "<file>: <where> <what>".
class FileCheck {
public:
    explicit FileCheck(std::string label) : label_(std::move(label)) {}
    // Keeps only the first message and returns false in every case, so that a caller can fail and
    // return in one statement. With where "cars[2].speed" and what "is missing", the text ends in
    // "cars.json: cars[2].speed is missing".
    bool Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = label_ + ": " + where + (where.empty() ? "" : " ") + what;
        return false;
    }
    const std::string& error() const { return error_; }

    bool Load(const std::filesystem::path& file, json& out) {
        std::string why;
        std::optional<std::string> text = ReadFile(file, &why, kReadLimit);
        if (!text) return Fail("", "cannot be read (" + why + ")");
        if (!ParseJsonText(*text, out, &why)) return Fail("", why);
        if (!out.is_object()) return Fail("", "must hold a JSON object");
        return true;
    }

    // The prefix at ends in a dot or is empty, so at + key is the full path of the field. The
    // pointer leads into the parsed document and holds only while that document lives unchanged. A
    // key whose value is null counts as present; the caller's type check has to turn it down.
    const json* Need(const json& obj, const std::string& at, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            Fail(at + key, "is missing");
            return nullptr;
        }
        return &*it;
    }
    // When an optional key is absent, out keeps the value it had, so the default in the design
    // struct stands. A key that is present is checked in full even when it is optional.
    bool Number(const json& obj, const std::string& at, const char* key, float& out, bool required = true) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(at + key, "is missing") : true;
        // The size is tested as a double, before narrowing: 1e300 is a finite double but does not
        // fit a float.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || std::fabs(it->get<double>()) > 1e6)
            return Fail(at + key, "must be a number");
        out = static_cast<float>(it->get<double>());
        return true;
    }
    bool String(const json& obj, const std::string& at, const char* key, std::string& out) {
        const json* v = Need(obj, at, key);
        if (!v) return false;
        if (!v->is_string() || v->get<std::string>().empty())
            return Fail(at + key, "must be a non-empty string");
        out = v->get<std::string>();
        return true;
    }
    // With required set to false, nullptr has two meanings: the key is absent and no error is
    // recorded, or it holds something else and one is. The caller must look at error() to tell
    // them apart.
    const json* Array(const json& obj, const std::string& at, const char* key, bool required = true) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(at + key, "is missing");
            return nullptr;
        }
        if (!it->is_array()) {
            Fail(at + key, "must be an array");
            return nullptr;
        }
        return &*it;
    }

private:
    std::string label_;
    std::string error_;
};

// Takes exactly # and six hex digits in either case, and leaves out alone on failure. "#C0392B"
// gives 192, 57 and 43, which become about 0.753, 0.224 and 0.169; alpha is fixed at 1.
bool ParseColor(const std::string& s, Color& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    auto hex = [&](size_t i) -> int {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = digit(s[i]), lo = digit(s[i + 1]);
        return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
    };
    int r = hex(1), g = hex(3), b = hex(5);
    if (r < 0 || g < 0 || b < 0) return false;
    out = Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, 1.0f};
    return true;
}

// Appends to out.cars in file order, and the position of a car there is the index that markers,
// the table and the pool use for it. A failure leaves the cars read so far in out, so the caller
// passes a struct it can throw away.
bool LoadCars(const std::filesystem::path& dir, PatternAssets& out, std::string* error) {
    FileCheck f(Label(dir, "cars.json"));
    json root;
    auto done = [&](bool ok) {
        if (!ok && error) *error = f.error();
        return ok;
    };
    if (!f.Load(dir / "cars.json", root)) return done(false);
    const json* cars = f.Array(root, "", "cars");
    if (!cars) return done(false);
    if (cars->empty()) return done(f.Fail("cars", "must hold at least one car"));
    for (size_t i = 0; i < cars->size(); ++i) {
        const json& c = (*cars)[i];
        std::string at = "cars[" + std::to_string(i) + "].";
        if (!c.is_object()) return done(f.Fail(at.substr(0, at.size() - 1), "must be an object"));
        CarDesign design;
        std::string kind, color;
        if (!f.String(c, at, "name", design.name) || !f.String(c, at, "kind", kind)) return done(false);
        // The design is not in the list yet, so it cannot match itself. Names must be unique
        // because patterns and the table refer to cars by name alone.
        if (out.FindCar(design.name) >= 0)
            return done(f.Fail(at + "name", "repeats the car \"" + design.name + "\""));
        if (kind == "parked")
            design.kind = CarKind::Parked;
        else if (kind == "slow")
            design.kind = CarKind::Slow;
        else if (kind == "oncoming")
            design.kind = CarKind::Oncoming;
        else
            return done(f.Fail(at + "kind", "must be \"parked\", \"slow\" or \"oncoming\""));
        // The body style is optional and stays Sedan when absent, but an unknown one is an error
        // rather than a fallback.
        if (c.contains("body")) {
            static constexpr std::pair<const char*, CarBody> kBodies[] = {
                {"sedan", CarBody::Sedan},    {"hatchback", CarBody::Hatchback}, {"coupe", CarBody::Coupe},
                {"van", CarBody::Van},        {"lorry", CarBody::Lorry},         {"bus", CarBody::Bus},
                {"barrier", CarBody::Barrier}};
            std::string body;
            if (!f.String(c, at, "body", body)) return done(false);
            bool known = false;
            for (const auto& [name, value] : kBodies)
                if (body == name) {
                    design.body = value;
                    known = true;
                }
            if (!known)
                return done(f.Fail(at + "body",
                                   "must be \"sedan\", \"hatchback\", \"coupe\", \"van\", \"lorry\", "
                                   "\"bus\" or \"barrier\""));
        }
        const json* size = f.Need(c, at, "size");
        if (!size) return done(false);
        if (!size->is_array() || size->size() != 3)
            return done(f.Fail(at + "size", "must be [width, height, length]"));
        float dims[3];
        for (int k = 0; k < 3; ++k) {
            const json& d = (*size)[static_cast<size_t>(k)];
            if (!d.is_number() || !(d.get<double>() > 0.05) || d.get<double>() > 20.0)
                return done(f.Fail(at + "size", "must hold three sizes from 0.05 to 20"));
            dims[k] = static_cast<float>(d.get<double>());
        }
        design.size = {dims[0], dims[1], dims[2]};
        if (!f.String(c, at, "color", color)) return done(false);
        if (!ParseColor(color, design.color))
            return done(f.Fail(at + "color", "must be a colour like \"#C0392B\""));
        // Only an oncoming car must give a speed; the other kinds keep 0 when it is absent. The
        // two checks below then ask for more than 0 from oncoming cars and allow 0 for the rest.
        if (!f.Number(c, at, "speed", design.speed, design.kind == CarKind::Oncoming)) return done(false);
        if (design.kind == CarKind::Oncoming && !(design.speed > 0.0f))
            return done(f.Fail(at + "speed", "must be above 0 for an oncoming car"));
        if (design.speed < 0.0f) return done(f.Fail(at + "speed", "must not be negative"));
        // The presence of this object makes a side-street car. Its three fields are then all
        // required, so the defaults of the struct do not apply to such a car.
        if (auto it = c.find("sideStreet"); it != c.end()) {
            std::string sat = at + "sideStreet.";
            if (!it->is_object()) return done(f.Fail(at + "sideStreet", "must be an object"));
            if (design.kind != CarKind::Parked)
                return done(
                    f.Fail(at + "sideStreet", "is only for parked cars, which stand until they pull out"));
            std::string from;
            if (!f.String(*it, sat, "from", from)) return done(false);
            if (from != "left" && from != "right")
                return done(f.Fail(sat + "from", "must be \"left\" or \"right\""));
            design.sideStreet = true;
            design.fromLeft = from == "left";
            if (!f.Number(*it, sat, "pullOut", design.pullOut) ||
                !f.Number(*it, sat, "triggerAhead", design.triggerAhead))
                return done(false);
            if (!(design.pullOut > 0.0f) || design.pullOut > 6.0f)
                return done(f.Fail(sat + "pullOut", "must be from 0 to 6"));
            if (!(design.triggerAhead > 0.0f) || design.triggerAhead > 60.0f)
                return done(f.Fail(sat + "triggerAhead", "must be from 0 to 60"));
        }
        out.cars.push_back(std::move(design));
    }
    return done(true);
}

// Needs out.cars filled. Groups may come in any order in the file, since the rating, not the
// position, picks the slot.
bool LoadPatterns(const std::filesystem::path& dir, PatternAssets& out, std::string* error) {
    FileCheck f(Label(dir, "patterns.json"));
    json root;
    auto done = [&](bool ok) {
        if (!ok && error) *error = f.error();
        return ok;
    };
    if (!f.Load(dir / "patterns.json", root)) return done(false);
    const json* groups = f.Array(root, "", "groups");
    if (!groups) return done(false);
    out.groups.assign(kRatings, {});
    std::vector<bool> seen(kRatings, false);
    // Collected across all groups, so two patterns may not share a name even under different
    // ratings.
    std::vector<std::string> names;
    for (size_t g = 0; g < groups->size(); ++g) {
        const json& gj = (*groups)[g];
        std::string gat = "groups[" + std::to_string(g) + "].";
        if (!gj.is_object()) return done(f.Fail(gat.substr(0, gat.size() - 1), "must be an object"));
        const json* rating = f.Need(gj, gat, "rating");
        if (!rating) return done(false);
        // Compared as a 64-bit number: read as an int, 4294967296 would pass as rating 0.
        if (!rating->is_number_integer() || rating->get<std::int64_t>() < 0 ||
            rating->get<std::int64_t>() >= kRatings)
            return done(f.Fail(gat + "rating", "must be a whole number from 0 to 9"));
        int r = static_cast<int>(rating->get<std::int64_t>());
        if (seen[static_cast<size_t>(r)])
            return done(f.Fail(gat + "rating", "repeats rating " + std::to_string(r)));
        seen[static_cast<size_t>(r)] = true;
        const json* list = f.Array(gj, gat, "patterns");
        if (!list) return done(false);
        if (list->size() < static_cast<size_t>(kMinPatternsPerGroup))
            return done(f.Fail(gat + "patterns",
                               "must hold at least 4 patterns: the cursors walk two halves of the "
                               "group and the mixed mode draws from its first four"));
        std::vector<PatternDesign>& group = out.groups[static_cast<size_t>(r)];
        for (size_t p = 0; p < list->size(); ++p) {
            const json& pj = (*list)[p];
            std::string pat = gat + "patterns[" + std::to_string(p) + "].";
            if (!pj.is_object()) return done(f.Fail(pat.substr(0, pat.size() - 1), "must be an object"));
            PatternDesign design;
            if (!f.String(pj, pat, "name", design.name)) return done(false);
            if (std::find(names.begin(), names.end(), design.name) != names.end())
                return done(f.Fail(pat + "name", "repeats the pattern \"" + design.name + "\""));
            names.push_back(design.name);
            if (!f.Number(pj, pat, "activationRadius", design.activationRadius, false)) return done(false);
            if (!(design.activationRadius >= 10.0f) || design.activationRadius > 150.0f)
                return done(f.Fail(pat + "activationRadius", "must be from 10 to 150"));
            // The list must be there but may be empty: a pattern with coins alone is accepted.
            const json* cars = f.Array(pj, pat, "cars");
            if (!cars) return done(false);
            for (size_t c = 0; c < cars->size(); ++c) {
                const json& cj = (*cars)[c];
                std::string cat = pat + "cars[" + std::to_string(c) + "].";
                if (!cj.is_object()) return done(f.Fail(cat.substr(0, cat.size() - 1), "must be an object"));
                std::string car;
                CarMarkerDesign m;
                if (!f.String(cj, cat, "car", car)) return done(false);
                m.car = out.FindCar(car);
                if (m.car < 0)
                    return done(f.Fail(cat + "car", "names no car of cars.json (\"" + car + "\")"));
                if (!f.Number(cj, cat, "x", m.x) || !f.Number(cj, cat, "z", m.z)) return done(false);
                if (std::fabs(m.x) > 4.0f) return done(f.Fail(cat + "x", "must be from -4 to 4"));
                if (m.z < 0.0f || m.z > kBlockLength)
                    return done(f.Fail(cat + "z", "must lie on the block, 0 to 35"));
                design.cars.push_back(m);
            }
            if (const json* coins = f.Array(pj, pat, "coins", false)) {
                for (size_t c = 0; c < coins->size(); ++c) {
                    const json& cj = (*coins)[c];
                    std::string cat = pat + "coins[" + std::to_string(c) + "].";
                    if (!cj.is_object())
                        return done(f.Fail(cat.substr(0, cat.size() - 1), "must be an object"));
                    std::string kind;
                    CoinRowDesign row;
                    if (!f.String(cj, cat, "kind", kind)) return done(false);
                    if (kind == "line")
                        row.kind = CoinRowKind::Line;
                    else if (kind == "curve")
                        row.kind = CoinRowKind::Curve;
                    else if (kind == "zigzag")
                        row.kind = CoinRowKind::ZigZag;
                    else if (kind == "bag")
                        row.kind = CoinRowKind::Bag;
                    else
                        return done(
                            f.Fail(cat + "kind", "must be \"line\", \"curve\", \"zigzag\" or \"bag\""));
                    if (!f.Number(cj, cat, "x", row.x) || !f.Number(cj, cat, "z", row.z)) return done(false);
                    if (std::fabs(row.x) > 2.5f)
                        return done(f.Fail(cat + "x", "must be on the road, -2.5 to 2.5"));
                    if (row.z < 0.0f || row.z > kBlockLength)
                        return done(f.Fail(cat + "z", "must lie on the block, 0 to 35"));
                    design.coins.push_back(row);
                }
            } else if (!f.error().empty()) {
                // Array gave nothing and left an error. Earlier failures have all returned, so it
                // can only mean that coins is there but not an array; an absent key leaves no
                // error and the pattern has no coins.
                return done(false);
            }
            group.push_back(std::move(design));
        }
    }
    // Repeats and ratings out of range are already refused, so passing this loop means exactly one
    // group for each rating, and every slot of out.groups holds at least four patterns.
    for (int r = 0; r < kRatings; ++r)
        if (!seen[static_cast<size_t>(r)])
            return done(f.Fail("groups", "has no group of rating " + std::to_string(r)));
    return done(true);
}

// Leaves the parsing to ParseDifficultyTable and hooks into it through the resolver. There are no
// car objects to offer here, so the resolver sets no obstacle references, and tableCars says
// beside the table which car each entry means.
bool LoadTable(const std::filesystem::path& dir, PatternAssets& out, std::string* error) {
    std::string label = Label(dir, "difficulty.json");
    std::string why;
    std::optional<std::string> text = ReadFile(dir / "difficulty.json", &why, kReadLimit);
    if (!text) {
        if (error) *error = label + ": cannot be read (" + why + ")";
        return false;
    }
    std::vector<int> names;  // car index of every car entry, in file order
    // Looks up a car name for the parser. It leaves the object reference untouched and notes the
    // index instead; returning false with err set reports a name that is not in cars.json.
    TemplateResolver resolve = [&](std::string_view name, Ref<GameObject>&, std::string& err) {
        int i = out.FindCar(name);
        if (i < 0) {
            err = "names no car of cars.json (\"" + std::string(name) + "\")";
            return false;
        }
        names.push_back(i);
        return true;
    };
    std::vector<Difficulty> table;
    if (!ParseDifficultyTable(*text, label, resolve, table, error)) return false;
    out.tableCars.clear();
    // k runs on through all steps, because names is one flat list. With three cars per step, step
    // 0 takes entries 0 to 2 and step 1 takes 3 to 5. This relies on the resolver having run once
    // per entry, in file order.
    size_t k = 0;
    for (size_t s = 0; s < table.size(); ++s) {
        std::vector<int> row;
        for (size_t c = 0; c < table[s].obstacles.size(); ++c)
            row.push_back(names[k++]);
        // The difficulty editor shows one row per car type, the same rows for every step.
        if (s > 0 && row != out.tableCars[0]) {
            if (error)
                *error = label + ": steps[" + std::to_string(s) +
                         "].obstacles must list the same cars in the same order as steps[0]";
            return false;
        }
        out.tableCars.push_back(std::move(row));
    }
    // From here table[s].obstacles[c] and tableCars[s][c] speak of the same entry; the code that
    // fills in the objects counts on the two having the same shape.
    out.table = std::move(table);
    return true;
}

/// Cars of template `car` in every pattern, most first.
std::vector<int> CountsPerPattern(const PatternAssets& a, int car) {
    std::vector<int> counts;
    for (const auto& group : a.groups)
        for (const PatternDesign& p : group) {
            int n = 0;
            for (const CarMarkerDesign& m : p.cars)
                n += m.car == car;
            if (n > 0) counts.push_back(n);
        }
    // Largest first, so that PoolCountFor can add up the front of the list.
    std::sort(counts.begin(), counts.end(), std::greater<int>());
    return counts;
}

}  // namespace

int PatternAssets::FindCar(std::string_view name) const {
    for (size_t i = 0; i < cars.size(); ++i)
        if (cars[i].name == name) return static_cast<int>(i);
    return -1;
}

std::filesystem::path AssetDataDir() {
    return std::filesystem::path(BEXO_ASSET_DIR) / "data";
}

// The || chain fixes the order and stops at the first failure, so the message is that of the first
// file with a problem. On failure out keeps what it held before.
bool LoadPatternAssets(const std::filesystem::path& dataDir, PatternAssets& out, std::string* error) {
    PatternAssets a;
    if (!LoadCars(dataDir, a, error) || !LoadPatterns(dataDir, a, error) || !LoadTable(dataDir, a, error))
        return false;
    out = std::move(a);
    return true;
}

// Adds the four largest counts, the worst case when four different patterns are out at once, and
// then the spares. Counts of 3, 2, 2, 1 and 1 give 3 + 2 + 2 + 1 = 8, plus 2 makes 10; a car that
// stands once in a single pattern gets 1 + 2 = 3.
int PoolCountFor(const PatternAssets& assets, int car) {
    std::vector<int> counts = CountsPerPattern(assets, car);
    // A car in no pattern gets no copies, not even the spares, although the difficulty table may
    // list it.
    if (counts.empty()) return 0;
    int n = 0;
    for (size_t i = 0; i < counts.size() && i < static_cast<size_t>(kBlocksWithPatterns); ++i)
        n += counts[i];
    return n + kSparePerTemplate;
}

}  // namespace bexo::content
