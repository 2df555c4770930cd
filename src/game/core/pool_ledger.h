// Accounts for every pooled object: each kind's members are listed once the scene is built, and at any
// time a member is either in its pool or out on the road. A member that is gone is a leak.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/scene/scene.h"
#include "game/core/pools.h"

namespace bexo {

class PoolLedger {
public:
    struct Counts {
        int total = 0;
        int in = 0;
        int out = 0;
        int lost = 0;  // members destroyed: must stay 0
    };
    /// Lists the current children of every pool as its members.
    void Register();
    Counts Count(ObjectType t) const;
    /// Count(t).in, walking the members again only once the pool's children have changed since the last
    /// call: cheap enough for every frame.
    int In(ObjectType t) const;
    /// True when every kind's members are all accounted for.
    bool Balanced() const;

private:
    std::array<std::vector<Ref<GameObject>>, kObjectTypeCount> members_;
    std::array<Ref<Transform>, kObjectTypeCount> pools_;
    // What In last found for each kind, and the pool's childrenVersion it found it at.
    struct InCache {
        bool valid = false;
        uint64_t version = 0;
        int in = 0;
    };
    mutable std::array<InCache, kObjectTypeCount> inCache_;
};

}  // namespace bexo
