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
    void Schedule(Component* owner, const MemberKey& key, Thunk thunk, TimeNs due, TimeNs repeat);
    /// Cancels the owner's calls of one method, or all of its calls when key is null.
    void Cancel(const Component* owner, const MemberKey* key);
    bool IsPending(const Component* owner, const MemberKey* key) const;
    /// Runs every call due at `now`, earliest first; calls scheduled while running wait for the next frame.
    void Run(TimeNs now);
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
