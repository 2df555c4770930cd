/*
 * Recycles road objects by moving them between container objects under one tagged root.
 * ResolvePools must run first to find the containers; PoolOf then maps a kind to its container,
 * the GetObject overloads pick a child from it, and ResetObject parents the object back. Picking
 * does not detach: an object stays available until the caller gives it another parent. Nothing is
 * created here, so an empty pool gives null and callers must be ready for it.
 */
#include "game/core/game_manager.h"

namespace bexo {

const char* ObjectTypeName(ObjectType t) {
    switch (t) {
        case ObjectType::OBSTACLE:
            return "OBSTACLE";
        case ObjectType::POWERUP:
            return "POWERUP";
        case ObjectType::COIN_STRAIGHT:
            return "COIN_STRAIGHT";
        case ObjectType::COIN_CURVE:
            return "COIN_CURVE";
        case ObjectType::COIN_ZIGZAG:
            return "COIN_ZIGZAG";
        case ObjectType::COIN_BAG:
            return "COIN_BAG";
        case ObjectType::FRIEND:
            return "FRIEND";
    }
    return "?";
}

// Containers are matched by child name, so renaming one in the scene breaks the lookup. Without
// the tagged root the handles keep whatever they held before.
void GameManager::ResolvePools() {
    GameObject* root = World::current()->FindWithTag("SceneObstacles");
    if (!root) return;
    Transform* r = root->transform();
    poolRoot = r;
    obstaclesPool = r->Find("ObsPool");
    powerupsPool = r->Find("Powerups");
    coinStraightPool = r->Find("CoinStraight");
    coinCurvePool = r->Find("CoinCurve");
    coinZigzagPool = r->Find("CoinZigZag");
    coinBagPool = r->Find("CoinBag");
    leftCoins = r->Find("LeftCoins");
    friendPool = r->Find("Friends");
}

Transform* GameManager::PoolOf(ObjectType t) const {
    switch (t) {
        case ObjectType::OBSTACLE:
            return obstaclesPool.get();
        case ObjectType::POWERUP:
            return powerupsPool.get();
        case ObjectType::COIN_STRAIGHT:
            return coinStraightPool.get();
        case ObjectType::COIN_CURVE:
            return coinCurvePool.get();
        case ObjectType::COIN_ZIGZAG:
            return coinZigzagPool.get();
        case ObjectType::COIN_BAG:
            return coinBagPool.get();
        case ObjectType::FRIEND:
            return friendPool.get();
    }
    return nullptr;
}

Transform* GameManager::Powerups() {
    return instance ? instance->powerupsPool.get() : nullptr;
}
Transform* GameManager::LeftCoins() {
    return instance ? instance->leftCoins.get() : nullptr;
}

// Coin groups of a kind are interchangeable, so the first child will do. Kinds that must match a
// template give null here and go through the other overload.
GameObject* GameManager::GetObject(ObjectType t) {
    if (!instance) return nullptr;
    switch (t) {
        case ObjectType::COIN_STRAIGHT:
        case ObjectType::COIN_CURVE:
        case ObjectType::COIN_ZIGZAG:
        case ObjectType::COIN_BAG:
            return FindOrMakeObject(instance->PoolOf(t));
        default:
            return nullptr;
    }
}

GameObject* GameManager::GetObject(const GameObject* tpl, ObjectType t) {
    if (!instance) return nullptr;
    switch (t) {
        case ObjectType::OBSTACLE:
        case ObjectType::POWERUP:
        case ObjectType::FRIEND:
            return FindOrMakeObject(tpl, instance->PoolOf(t));
        default:
            return nullptr;
    }
}

GameObject* GameManager::FindOrMakeObject(Transform* container) {
    if (!container || container->childCount() == 0) return nullptr;
    return container->GetChild(0)->gameObject();
}

// The first child with the template's exact name wins, which is why PoolReserve::GenPool copies
// the name onto each object it makes.
GameObject* GameManager::FindOrMakeObject(const GameObject* tpl, Transform* container) {
    if (!container || !tpl) return nullptr;
    for (Transform* c : container->children())
        if (c->gameObject()->name == tpl->name) return c->gameObject();
    return nullptr;
}

void GameManager::ResetObject(GameObject* obj, ObjectType t) {
    // A coin bag stays under its present parent; the other kinds go back to their own pool.
    if (!obj || !instance || t == ObjectType::COIN_BAG) return;
    if (Transform* pool = instance->PoolOf(t)) obj->transform()->SetParent(pool, false);
}

}  // namespace bexo
