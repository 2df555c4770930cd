/*
 * Holds delayed calls in one unsorted vector and runs the due ones by searching for the earliest
 * again after each call. Cancelled and finished calls are only marked dead, so a method that
 * cancels others during Run does not shift elements under it; Run sweeps them out at its end. An
 * owner's pendingInvokes_ counts its live calls, which lets Cancel and IsPending return without a
 * search.
 */
#include "engine/time/invoke.h"

#include <algorithm>

#include "engine/scene/component.h"

namespace bexo {

void InvokeScheduler::Schedule(Component* owner, const MemberKey& key, Thunk thunk, TimeNs due,
                               TimeNs repeat) {
    if (!owner) return;
    calls_.push_back({owner, owner->instanceId(), key, thunk, due, repeat, nextSeq_++, true});
    ++owner->pendingInvokes_;
}

void InvokeScheduler::Cancel(const Component* owner, const MemberKey* key) {
    if (!owner || owner->pendingInvokes_ == 0) return;
    for (Call& c : calls_) {
        if (c.live && c.owner == owner && (!key || c.key == *key)) {
            c.live = false;
            --c.owner->pendingInvokes_;
            dirty_ = true;
        }
    }
}

bool InvokeScheduler::IsPending(const Component* owner, const MemberKey* key) const {
    if (!owner || owner->pendingInvokes_ == 0) return false;
    for (const Call& c : calls_)
        if (c.live && c.owner == owner && (!key || c.key == *key)) return true;
    return false;
}

size_t InvokeScheduler::pending() const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.live; }));
}

void InvokeScheduler::Run(TimeNs now) {
    // Calls added or repeated from here on get a seq at or above this limit and are skipped, so a
    // method that schedules itself with no delay cannot keep the loop going.
    const uint64_t seqLimit = nextSeq_;
    for (;;) {
        // The earliest due call that was scheduled before this run began.
        size_t best = calls_.size();
        for (size_t i = 0; i < calls_.size(); ++i) {
            const Call& c = calls_[i];
            if (!c.live || c.seq >= seqLimit || c.due > now + kWaitToleranceNs) continue;
            if (best == calls_.size() || c.due < calls_[best].due ||
                (c.due == calls_[best].due && c.seq < calls_[best].seq))
                best = i;
        }
        if (best == calls_.size()) break;
        Call& c = calls_[best];
        Component* owner = c.owner;
        if (!Object::IsAlive(c.ownerId)) {
            c.live = false;
            dirty_ = true;
            continue;
        }
        // Copied because the thunk takes the key by reference, and a Schedule inside it may
        // reallocate calls_.
        MemberKey key = c.key;
        Thunk thunk = c.thunk;
        if (c.repeat > 0) {
            // Counts from the old due time, so repeats do not drift: due 100, repeat 50 and now
            // 260 give 150, and later runs catch up one turn each.
            c.due += c.repeat;
            c.seq = nextSeq_++;  // the next repeat runs in a later frame at the earliest
        } else {
            c.live = false;
            --owner->pendingInvokes_;
            dirty_ = true;
        }
        thunk(owner, key);  // may schedule or cancel calls: indices above are not reused after this
    }
    if (dirty_) {
        calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.live; }),
                     calls_.end());
        dirty_ = false;
    }
}

}  // namespace bexo
