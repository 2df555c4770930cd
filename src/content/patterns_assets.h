// The authored traffic as data: car templates (cars.json), obstacle patterns by rating (patterns.json) and
// the difficulty table (difficulty.json), read and checked.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "game/track/difficulty_data.h"

namespace bexo::content {

enum class CarKind { Parked, Slow, Oncoming };

/// The body a car is drawn with.
enum class CarBody { Sedan, Hatchback, Coupe, Van, Lorry, Bus, Barrier };

/// A car template as authored: its kind, body style, body size (width across, height, length along its
/// heading) and paint. A side-street car stands crosswise off the road and pulls out when the hero rides into
/// its trigger.
struct CarDesign {
    std::string name;
    CarKind kind = CarKind::Parked;
    CarBody body = CarBody::Sedan;
    Vector3 size{0.9f, 0.7f, 1.9f};
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float speed = 0.0f;  // oncoming cars: units per second toward the hero
    bool sideStreet = false;
    bool fromLeft = true;        // side-street cars: which side of the road they come from
    float pullOut = 0.0f;        // side-street cars: how far toward the centre they drive
    float triggerAhead = 14.0f;  // side-street cars: how far ahead of the car the hero sets it off

    bool IsStatic() const { return kind == CarKind::Parked; }
    /// Half of the car's extent across the road and along it, as it stands on the road.
    float HalfAcross() const { return 0.5f * (sideStreet ? size.z : size.x); }
    float HalfAlong() const { return 0.5f * (sideStreet ? size.x : size.z); }
};

struct CarMarkerDesign {
    int car = 0;  // index into PatternAssets::cars
    float x = 0.0f, z = 0.0f;
};

enum class CoinRowKind { Line, Curve, ZigZag, Bag };

/// Where a coin row starts inside the pattern; the coin placement decides its shape.
struct CoinRowDesign {
    CoinRowKind kind = CoinRowKind::Line;
    float x = 0.0f, z = 0.0f;
};

struct PatternDesign {
    std::string name;
    float activationRadius = 50.0f;
    std::vector<CarMarkerDesign> cars;  // in placing order: the first is shown as soon as the block is laid
    std::vector<CoinRowDesign> coins;
};

/// Everything read from the three files, checked.
struct PatternAssets {
    std::vector<CarDesign> cars;
    std::vector<std::vector<PatternDesign>> groups;  // index = rating, 0..9
    std::vector<Difficulty> table;                   // car templates not yet resolved
    std::vector<std::vector<int>> tableCars;         // per step, per car entry: index into cars
    int FindCar(std::string_view name) const;
};

/// The folder the game's tables are read from.
std::filesystem::path AssetDataDir();

/// Reads cars.json, patterns.json and difficulty.json from `dataDir`. On failure `error` names the file and
/// the field, e.g. "assets/data/difficulty.json: steps[3].playerSpeed must be a number".
bool LoadPatternAssets(const std::filesystem::path& dataDir, PatternAssets& out, std::string* error);

/// Cars of each template the pool needs: the most that four distinct patterns can hold at once, plus spares.
int PoolCountFor(const PatternAssets& assets, int car);

}  // namespace bexo::content
