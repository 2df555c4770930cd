// Delayed calls of a component's methods on scaled time, keyed by the method.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/member_key.h"
#include "engine/scene/object.h"
#include "engine/time/time.h"

namespace bexo {

class Component;

class InvokeScheduler {
public:
    using Thunk = void (*)(Component*, const MemberKey&);

    InvokeScheduler() { calls_.reserve(256); }
    /// Has thunk(owner, key) called at scaled time `due`, then every `repeat` after it if repeat > 0. A
    /// call for a key already pending is a second call. Nothing for a null owner.
    void Schedule(Component* owner, const MemberKey& key, Thunk thunk, TimeNs due, TimeNs repeat);
    /// Cancels the owner's calls of one method, or all of its calls when key is null; nothing for a null
    /// owner or one with no calls.
    void Cancel(const Component* owner, const MemberKey* key);
    /// Whether the owner has a call of that method (of any method when key is null) pending; false for a
    /// null owner.
    bool IsPending(const Component* owner, const MemberKey* key) const;
    /// Runs every call due at `now`, earliest first (in order of scheduling when due together); calls
    /// scheduled while it runs, and the next turn of a repeating one, wait for a later run. Calls whose
    /// owner has gone are dropped.
    void Run(TimeNs now);
    /// How many calls are pending, over all owners.
    size_t pending() const;

private:
    struct Call {
        Component* owner;
        ObjectId ownerId;
        MemberKey key;
        Thunk thunk;
        TimeNs due;
        TimeNs repeat;
        uint64_t seq;
        bool live;
    };
    std::vector<Call> calls_;
    uint64_t nextSeq_ = 1;
    bool dirty_ = false;
};

}  // namespace bexo
