// Coin rows: a marker inside an obstacle pattern fetches a ready-made coin placement (line, curve,
// zig-zag or bag) from the coin pools while its pattern is on the road, and gives it back on reset.
#pragma once

#include <vector>

#include "engine/scene/scene.h"
#include "game/core/pools.h"

namespace bexo {

class CoinCollectable;
class PowerupCollectable;

/// On every pooled coin placement: remembers where each of its coins belongs, so that a reset puts the
/// collected ones back, and sends the placement home.
class ChildCoinPosition : public Component {
public:
    std::vector<Ref<CoinCollectable>> childCoins;
    std::vector<Vector3> childCoinsLocalPosition;
    /// The bag pickups of a coin-bag placement, with their spots and sizes.
    std::vector<Ref<PowerupCollectable>> childPickups;
    std::vector<Vector3> childPickupsLocalPosition;
    std::vector<Vector3> childPickupsLocalScale;

    static constexpr const char* kStraightName = "CoinPlacement";
    static constexpr const char* kCurveName = "CoinPlacementCurve";
    static constexpr const char* kZigZagName = "CoinPlacementZigZag";
    static constexpr const char* kBagName = "CoinPlacementBag";

    void Start() override;
    /// Notes every coin's spot now; content calls it on a finished template so that its pooled copies
    /// come ready, otherwise it happens when the placement first starts. Later calls do nothing.
    void RecordCoins();
    /// Puts every coin back at its spot, at full size, and returns the placement to its pool.
    void ReloadCoins();
    /// Where ReloadCoins sends this placement, told by its name; false for a name no pool has.
    bool PoolKind(ObjectType& kind) const;

private:
    bool recorded_ = false;
    // What each coin and pickup was a child of when recorded: rows may nest their coins in groups.
    std::vector<Ref<Transform>> coinParents_;
    std::vector<Ref<Transform>> pickupParents_;
};

class CoinSection : public Component {
public:
    /// Take a curved placement.
    bool willCurve = false;
    /// Without willCurve: 2 is a coin bag, 3 a zig-zag, anything else a straight line.
    int coinCount = 10;
    /// The placement attached now, or null.
    Ref<ChildCoinPosition> childCoinPosition;

    void OnEnable() override;
    /// Gives the row's placement back, its coins restored; called as the pattern is reset.
    void ResetCoins();
    /// Takes and attaches a placement now (the editor's "place coins").
    void PlaceCoins();

    ObjectType Kind() const;
};

}  // namespace bexo
