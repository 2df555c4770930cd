/*
 * Lends pooled coin placements to the markers in obstacle patterns and restores them for reuse. An
 * enabled CoinSection derives a kind from its settings, takes a placement of that kind and
 * attaches it; a reset calls the placement's ReloadCoins, which puts the coins back and returns
 * the object to a pool. ReloadCoins relies on the layout noted by RecordCoins, so that must run
 * before a coin is moved. The return pool is chosen by object name, not by the kind requested, so
 * the name must stay unchanged.
 */
#include "game/track/coin_section.h"

#include <cstring>

#include "game/core/game_manager.h"
#include "game/pickups/coins.h"
#include "game/pickups/powerup_collectable.h"

namespace bexo {

// ---- ChildCoinPosition ---------------------------------------------------------------------------------

void ChildCoinPosition::Start() {
    RecordCoins();
}

void ChildCoinPosition::RecordCoins() {
    if (recorded_) return;
    recorded_ = true;
    std::vector<CoinCollectable*> coins;
    gameObject()->GetComponentsInChildren(coins, true);
    childCoins.clear();
    childCoinsLocalPosition.clear();
    coinParents_.clear();
    // A coin, its position and its parent share one index across three lists, and ReloadCoins
    // depends on that.
    for (CoinCollectable* c : coins) {
        childCoins.emplace_back(c);
        childCoinsLocalPosition.push_back(c->transform()->localPosition());
        coinParents_.emplace_back(c->transform()->parent());
    }
    std::vector<PowerupCollectable*> pickups;
    gameObject()->GetComponentsInChildren(pickups, true);
    childPickups.clear();
    childPickupsLocalPosition.clear();
    childPickupsLocalScale.clear();
    pickupParents_.clear();
    for (PowerupCollectable* p : pickups) {
        p->homePlacement = this;
        childPickups.emplace_back(p);
        childPickupsLocalPosition.push_back(p->transform()->localPosition());
        childPickupsLocalScale.push_back(p->transform()->localScale());
        pickupParents_.emplace_back(p->transform()->parent());
    }
}

bool ChildCoinPosition::PoolKind(ObjectType& kind) const {
    // The match is exact, so a renamed copy belongs to no pool.
    const std::string& n = gameObject()->name;
    if (n == kStraightName) {
        kind = ObjectType::COIN_STRAIGHT;
    } else if (n == kCurveName) {
        kind = ObjectType::COIN_CURVE;
    } else if (n == kZigZagName) {
        kind = ObjectType::COIN_ZIGZAG;
    } else if (n == kBagName) {
        kind = ObjectType::COIN_BAG;
    } else {
        return false;
    }
    return true;
}

void ChildCoinPosition::ReloadCoins() {
    // Covers a reset that arrives before Start, when nothing has been noted yet.
    RecordCoins();
    Transform* me = transform();
    for (size_t i = 0; i < childCoins.size(); ++i) {
        CoinCollectable* c = childCoins[i].get();
        // A coin that no longer exists is skipped, and the index keeps the others matched to their
        // spots.
        if (!c) continue;
        Transform* home = coinParents_[i] ? coinParents_[i].get() : me;
        Transform* t = c->transform();
        t->SetParent(home, false);
        t->SetLocalPosition(childCoinsLocalPosition[i]);
        t->SetLocalScale(Vector3::one());
    }
    for (size_t i = 0; i < childPickups.size(); ++i) {
        PowerupCollectable* p = childPickups[i].get();
        if (!p) continue;
        Transform* home = pickupParents_[i] ? pickupParents_[i].get() : me;
        Transform* t = p->transform();
        t->SetParent(home, false);
        t->SetLocalPosition(childPickupsLocalPosition[i]);
        // Pickups get back their recorded size, where coins are set to one.
        t->SetLocalScale(childPickupsLocalScale[i]);
    }
    ObjectType kind;
    // For an unknown name the coins are restored but the placement stays where it is attached.
    if (!PoolKind(kind)) return;
    if (kind == ObjectType::COIN_BAG) {
        // The pools give coin bags no way home; a used bag goes back to "CoinBag" like the other rows.
        GameManager* gm = GameManager::instance;
        if (Transform* pool = gm ? gm->coinBagPool.get() : nullptr) me->SetParent(pool, false);
        return;
    }
    GameManager::ResetObject(gameObject(), kind);
}

// ---- CoinSection ---------------------------------------------------------------------------------------

ObjectType CoinSection::Kind() const {
    // Tested first, so with willCurve set a coinCount of 2 still gives a curve.
    if (willCurve) return ObjectType::COIN_CURVE;
    if (coinCount == 2) return ObjectType::COIN_BAG;
    if (coinCount == 3) return ObjectType::COIN_ZIGZAG;
    return ObjectType::COIN_STRAIGHT;
}

void CoinSection::OnEnable() {
    PlaceCoins();
}

void CoinSection::PlaceCoins() {
    // Enabled again without a reset in between: the placement it still holds goes back first, so
    // the pool never loses it.
    ResetCoins();
    ObjectType kind = Kind();
    GameObject* placement = GameManager::GetObject(kind);
    // With no placement to be had the row stays empty, its old reference already cleared by the
    // reset above.
    if (!placement) return;
    Transform* t = placement->transform();
    // The zig-zag is turned to the marker's world rotation first, because the attach that follows
    // keeps the world pose; the other kinds keep the rotation they came with.
    if (kind == ObjectType::COIN_ZIGZAG) t->SetRotation(transform()->rotation());
    t->SetParent(transform(), true);
    t->SetLocalPosition(Vector3::zero());
    childCoinPosition = placement->GetComponent<ChildCoinPosition>();
}

void CoinSection::ResetCoins() {
    // Forgotten at once: a second reset must not pull away a placement that now serves another row.
    ChildCoinPosition* p = childCoinPosition.get();
    childCoinPosition = nullptr;
    if (p) p->ReloadCoins();
}

}  // namespace bexo
