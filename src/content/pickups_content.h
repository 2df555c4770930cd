// The pickups of the game scene: the coin placements in their pools (lines, curves, zig-zags, bags of
// coins), the powerup pickups, the ally Vorkan and the companion Tiko in the powerup pool, and the coin
// burst over the hero.
#pragma once

#include <string_view>
#include <vector>

#include <memory>

#include "engine/scene/world.h"

namespace bexo {
class Mesh;
class CoinSection;
class PowerupSpawner;
class PowerupSpawnPoint;
}  // namespace bexo

namespace bexo::content {

/// How many of each are made: enough that a run never finds a pool empty. The road holds at most five
/// blocks with one pattern each, and a pattern has at most two lines, a curve, a zig-zag and a bag.
struct PickupPoolSizes {
    int coinStraight = 12;
    int coinCurve = 8;
    int coinZigZag = 8;
    int coinBag = 6;
    int trafficClear = 5;
    int speedBoost = 5;
    int slowMotion = 4;
    int magnet = 5;
    /// Tiko: one rides at a time (called again while leaving, he stays out).
    int tiko = 1;
};

/// Coin row shapes, in the coin row's local space (z forward, away from the hero).
constexpr int kStraightCoins = 8;
constexpr int kCurveCoins = 9;
constexpr int kZigZagCoins = 10;
constexpr float kCoinSpacing = 1.6f;
constexpr float kCoinHeight = 0.25f;
/// Length along z of each row kind, for patterns that need to keep rows clear of their cars.
constexpr float kStraightLength = (kStraightCoins - 1) * kCoinSpacing;
constexpr float kCurveLength = (kCurveCoins - 1) * kCoinSpacing;
constexpr float kZigZagLength = (kZigZagCoins - 1) * 1.4f;
/// Value of one coin and of a bag.
constexpr int kCoinValue = 1;
constexpr int kBagValue = 100;

struct PickupContent {
    /// The powerup templates every section's spawner chooses from (pooled copies carry their names).
    std::vector<Ref<GameObject>> powerupTemplates;
    Ref<GameObject> trafficClearTemplate;
    Ref<GameObject> speedBoostTemplate, slowMotionTemplate, magnetTemplate;
    Ref<GameObject> tikoTemplate;
    Ref<GameObject> vorkanTemplate;
    /// Inactive holder of the templates.
    Ref<GameObject> templates;
};

/// Builds the coin placements into "CoinStraight", "CoinCurve", "CoinZigZag" and "CoinBag", the pickup,
/// ally and companion copies into "Powerups" (all under the object tagged "SceneObstacles", which must
/// exist), the companion's MagnetControl with its magnet volume, and the coin burst under `hero` (skipped
/// when null). Call after the pools and the hero are built and
/// before the GameManager wakes.
PickupContent BuildPickups(World& world, Transform* hero, const PickupPoolSizes& sizes = {});

/// A pickup that is not timed, in the look of the powerup tokens: `token` turning over a halo and a beam
/// of `glow`, under `holder`; its powerup goes on the child "Power".
GameObject* MakePowerTokenPickup(World& w, Transform* holder, const char* name,
                                 const std::shared_ptr<Mesh>& token, Color glow);

/// Gives a section's spawner the templates to choose from.
void SetUpPowerupSpawner(PowerupSpawner& spawner, const PickupContent& pickups);

/// A coin row marker for a pattern: kind is "straight", "curve", "zigzag" or "bag" (anything else is
/// straight); `localPosition` is the row's start on the pattern.
CoinSection* AddCoinRow(Transform* pattern, std::string_view kind, Vector3 localPosition);

/// A spot where a powerup may stand, on a block or a pattern.
PowerupSpawnPoint* AddPowerupSpawnPoint(Transform* parent, Vector3 localPosition);
/// Three spots across the lanes, 3 units into the block.
void AddPowerupSpawnPoints(Transform* block);

}  // namespace bexo::content
