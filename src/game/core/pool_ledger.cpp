/*
 * Takes a roll of each pool's children and later judges every member by its current parent.
 * Register must run after GameManager has resolved its pools and while the objects are still at
 * home, because anything already out is not listed. Count walks the members afresh, and In caches
 * one figure from it.
 */
#include "game/core/pool_ledger.h"

#include "game/core/game_manager.h"

namespace bexo {

void PoolLedger::Register() {
    GameManager* gm = GameManager::instance;
    for (int k = 0; k < kObjectTypeCount; ++k) {
        members_[k].clear();
        pools_[k] = nullptr;
        inCache_[k] = {};
        if (!gm) continue;
        Transform* pool = gm->PoolOf(static_cast<ObjectType>(k));
        pools_[k] = pool;
        if (!pool) continue;
        for (Transform* c : pool->children())
            members_[k].emplace_back(c->gameObject());
    }
}

PoolLedger::Counts PoolLedger::Count(ObjectType t) const {
    Counts c;
    const int k = static_cast<int>(t);
    // If the pool itself is gone, members that still exist count as out.
    const Transform* pool = pools_[k].get();
    for (const Ref<GameObject>& m : members_[k]) {
        ++c.total;
        const GameObject* go = m.get();
        if (!go)
            ++c.lost;
        else if (pool && go->transform()->parent() == pool)
            ++c.in;
        else
            ++c.out;
    }
    return c;
}

int PoolLedger::In(ObjectType t) const {
    const auto k = static_cast<size_t>(t);
    const Transform* pool = pools_[k].get();
    if (!pool) return 0;
    // A member enters or leaves the pool only by joining or leaving its children, and a member destroyed
    // in the pool leaves them first.
    InCache& c = inCache_[k];
    // An unchanged version means no child joined or left, so the cached figure still holds.
    // Register clears valid, forcing a new count for the new members.
    if (!c.valid || c.version != pool->childrenVersion()) {
        c.in = Count(t).in;
        c.version = pool->childrenVersion();
        c.valid = true;
    }
    return c.in;
}

bool PoolLedger::Balanced() const {
    for (int k = 0; k < kObjectTypeCount; ++k) {
        Counts c = Count(static_cast<ObjectType>(k));
        if (c.lost != 0 || c.in + c.out != c.total) return false;
    }
    return true;
}

}  // namespace bexo
