/*
 * Runs coroutines from a vector of records, one for each started routine. Start resumes a routine
 * at once; when it awaits something, the awaiter calls SetWait to note which frame to resume and
 * what it waits for, and Run or RunEndOfFrame later polls that note and calls Resume. An awaited
 * child shares its parent's record, with leaf moving down to the child and back up when it ends.
 * Release frees the slot and raises its generation, so old handles stop matching.
 */
#include "engine/time/routine.h"

#include <cstdlib>
#include <new>

#include "engine/core/log.h"
#include "engine/scene/component.h"

namespace bexo {

namespace detail {
namespace {
// Coroutine frames come from free lists by size class, so starting routines in a running game reuses
// memory instead of asking the heap.
constexpr size_t kClass = 64;
constexpr size_t kClasses = 64;  // frames up to 4 KiB are pooled
struct FreeNode {
    FreeNode* next;
};
FreeNode* freeLists[kClasses] = {};
}  // namespace

void* AllocateFrame(size_t size) {
    // Rounds up to whole 64-byte units: a frame of 100 bytes gets class 2, a block of 128 bytes.
    // FreeFrame must be given the same size to find the same class.
    size_t c = (size + kClass - 1) / kClass;
    if (c >= kClasses) return ::operator new(size);
    if (FreeNode* n = freeLists[c]) {
        freeLists[c] = n->next;
        return n;
    }
    void* p = std::malloc(c * kClass);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeFrame(void* p, size_t size) {
    size_t c = (size + kClass - 1) / kClass;
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    // The link is written into the freed block itself. Pooled blocks stay on their list for reuse
    // and do not return to the heap.
    auto* n = static_cast<FreeNode*>(p);
    n->next = freeLists[c];
    freeLists[c] = n;
}

void SuspendOnPredicate(Routine::Handle h, bool (*pred)(void*), void* ctx) {
    RoutineScheduler::Current()->SetWait(h.promise().record, h, WaitKind::Predicate, 0, pred, ctx);
}
}  // namespace detail

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // A child hands control back to the routine that awaited it; a top-level routine stops here and the
    // scheduler frees it.
    if (auto caller = h.promise().parent) {
        // The parent becomes the leaf again and runs on inside the same Resume call, without
        // waiting for a frame.
        RoutineScheduler::Current()->SetWait(h.promise().record, caller, WaitKind::None, 0, nullptr, nullptr);
        return caller;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // The exception goes no further: the routine then reaches its final suspend, so a parent
    // awaiting it carries on as after a normal end.
    Debug::LogError("a routine ended with an exception");
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    // The child's waits land in the parent's record, so a chain of nested routines takes one slot
    // and the scheduler resumes the innermost directly. Returning h_ below starts the child at
    // once.
    h_.promise().record = parent.promise().record;
    h_.promise().parent = parent;
    RoutineScheduler::Current()->SetWait(parent.promise().record, h_, WaitKind::None, 0, nullptr, nullptr);
    return h_;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto* s = RoutineScheduler::Current();
    // The due time is fixed here from the scaled clock: at 2 s, a wait of 0.5 s is due at 2.5 s.
    // The clock must be set before a timed wait.
    s->SetWait(h.promise().record, h, WaitKind::Scaled, s->clock->scaledNs + SecondsToNs(seconds), nullptr,
               nullptr);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto* s = RoutineScheduler::Current();
    s->SetWait(h.promise().record, h, WaitKind::Real, s->clock->unscaledNs + SecondsToNs(seconds), nullptr,
               nullptr);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineScheduler::Current()->SetWait(h.promise().record, h, WaitKind::NextFrame, 0, nullptr, nullptr);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineScheduler::Current()->SetWait(h.promise().record, h, WaitKind::EndOfFrame, 0, nullptr, nullptr);
}

namespace {
RoutineScheduler* resuming = nullptr;  // the scheduler inside whose Resume the running routine runs
}  // namespace

// Null unless a routine is being resumed, so the awaiters above work only in coroutines driven by
// a scheduler.
RoutineScheduler* RoutineScheduler::Current() {
    return resuming;
}

RoutineScheduler::~RoutineScheduler() {
    for (uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i].used) records_[i].top.destroy();
}

void RoutineScheduler::SetWait(uint32_t record, Routine::Handle leaf, WaitKind kind, TimeNs due,
                               bool (*pred)(void*), void* ctx) {
    Record& r = records_[record];
    r.leaf = leaf;
    r.kind = kind;
    r.due = due;
    r.pred = pred;
    r.predCtx = ctx;
    // Run skips a record until the frame count has passed this value, so a wait begun in frame 10
    // is first tested in frame 11, even when its time is already up.
    r.waitFrame = clock ? clock->frameCount : 0;
    r.waitStamp = stamp_;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!owner) return {};  // the routine's frame goes with `routine`
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    r.top = h;
    r.leaf = h;
    r.owner = owner;
    r.ownerId = owner->instanceId();
    r.kind = WaitKind::None;
    r.used = true;
    r.running = false;
    r.stopRequested = false;
    h.promise().record = index;
    ++owner->runningRoutines_;
    // Taken before Resume, which may finish the routine and raise the generation, or grow records_
    // and leave r dangling. A routine that ends at once thus returns a handle that already reads
    // as not running.
    RoutineHandle handle{index, r.gen};
    Resume(index);  // runs at once up to its first wait
    return handle;
}

void RoutineScheduler::Resume(uint32_t index) {
    Record& r = records_[index];
    // While this is set, Stop and StopAll only leave a request, since a frame cannot be destroyed
    // while it is executing; the release follows once control is back here.
    r.running = true;
    r.kind = WaitKind::None;
    Routine::Handle leaf = r.leaf;
    RoutineScheduler* outer = resuming;  // a routine may start one of another world's
    resuming = this;
    leaf.resume();
    resuming = outer;
    Record& after = records_[index];  // the vector may have grown while the routine ran
    after.running = false;
    if (after.top.done() || after.stopRequested) Release(index);
}

void RoutineScheduler::Release(uint32_t index) {
    Record& r = records_[index];
    if (!r.used) return;
    Routine::Handle top = r.top;
    if (Object::IsAlive(r.ownerId)) --r.owner->runningRoutines_;
    r.used = false;
    r.top = {};
    r.leaf = {};
    r.owner = nullptr;
    r.ownerId = {};
    // The slot is cleared and retired before the frame is destroyed, because destructors of the
    // routine's locals may call back into the scheduler. A Stop with the old handle then finds
    // another generation and does nothing.
    ++r.gen;
    free_.push_back(index);
    top.destroy();  // destroys the frames of awaited children as well
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!h || h.index >= records_.size()) return;
    Record& r = records_[h.index];
    if (!r.used || r.gen != h.gen) return;
    if (r.running)
        r.stopRequested = true;  // it stops at its next wait
    else
        Release(h.index);
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (!owner || owner->runningRoutines_ == 0) return;
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.used || r.owner != owner) continue;
        if (r.running)
            r.stopRequested = true;
        else
            Release(i);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    return h && h.index < records_.size() && records_[h.index].used && records_[h.index].gen == h.gen &&
           !records_[h.index].stopRequested;
}

void RoutineScheduler::Run(const Clock& c) {
    ++stamp_;
    // Slots added during the pass lie beyond n and are left for a later one.
    const size_t n = records_.size();
    for (uint32_t i = 0; i < n; ++i) {
        Record& r = records_[i];
        if (!r.used || r.running || r.waitFrame >= c.frameCount) continue;
        bool due = false;
        switch (r.kind) {
            case WaitKind::Scaled:
                due = r.due <= c.scaledNs + kWaitToleranceNs;
                break;
            case WaitKind::Real:
                due = r.due <= c.unscaledNs + kWaitToleranceNs;
                break;
            case WaitKind::NextFrame:
                due = true;
                break;
            case WaitKind::Predicate:
                due = r.pred(r.predCtx);
                break;
            case WaitKind::EndOfFrame:
            case WaitKind::None:
                break;
        }
        // The predicate may have stopped this routine or grown records_, so the slot is looked up
        // again by index before resuming.
        if (due && records_[i].used) Resume(i);
    }
}

void RoutineScheduler::RunEndOfFrame(const Clock&) {
    // Both passes raise the stamp. A wait noted under stamp 5 passes a limit of 6, while a routine
    // that waits for the end of frame again during this pass is stamped 6 and stays for the next
    // one.
    const uint64_t limit = ++stamp_;
    const size_t n = records_.size();
    for (uint32_t i = 0; i < n; ++i) {
        Record& r = records_[i];
        if (r.used && !r.running && r.kind == WaitKind::EndOfFrame && r.waitStamp < limit) Resume(i);
    }
}

}  // namespace bexo
