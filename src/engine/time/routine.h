// Routines: C++20 coroutines owned by a component that wait for scaled seconds, real seconds, the next
// frame, the end of the frame, another routine, or a condition.
//
//     Routine Blink() {
//         co_await WaitForSeconds(0.5f);        // scaled: stands still while the game is paused
//         co_await WaitUntil([this] { return ready; });
//     }
//     handle = StartCoroutine(Blink());
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/object.h"
#include "engine/time/time.h"

namespace bexo {

class Component;
class RoutineScheduler;

/// Identifies a started routine within its world; stays valid (and harmless) after the routine ends. An
/// empty handle (false) names none.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t gen = 0;
    explicit operator bool() const { return gen != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void* AllocateFrame(std::size_t size);
void FreeFrame(void* p, std::size_t size);
}  // namespace detail

/// A coroutine frame not yet handed to a scheduler; it starts suspended and runs only once started.
class Routine {
public:
    struct promise_type {
        uint32_t record = UINT32_MAX;  // the scheduler record of the top-level routine this frame runs under
        std::coroutine_handle<promise_type> parent;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* p, std::size_t size) { detail::FreeFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    /// An empty routine: starting it gives an empty handle, awaiting it continues at once.
    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    /// Drops the frame it held (never run past its start) and takes o's.
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    /// A routine never started is destroyed unrun.
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Hands the frame over to the caller, leaving this routine empty.
    Handle Release() { return std::exchange(h_, {}); }

    /// Awaiting a routine inside another runs it to its end as part of the awaiting one, starting at once;
    /// an empty or finished routine continues the awaiting one at once.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

/// What a suspended routine waits for.
enum class WaitKind : uint8_t { None, Scaled, Real, NextFrame, EndOfFrame, Predicate };

/// Runs the routines of one world.
class RoutineScheduler {
public:
    RoutineScheduler() {
        records_.reserve(512);
        free_.reserve(512);
    }
    /// Destroys the frames of the routines still running, without resuming them.
    ~RoutineScheduler();
    /// Takes the routine over for `owner` and runs it at once to its first wait. An empty routine or a
    /// null owner gives an empty handle (the routine is dropped). Checks of the owner's state are the
    /// caller's: see Component::StartCoroutine.
    RoutineHandle Start(Component* owner, Routine routine);
    /// Stops the routine h names and destroys its frame; the running routine itself stops at its next
    /// wait. An empty handle, or one of a routine that has ended, does nothing.
    void Stop(RoutineHandle h);
    /// Stops every routine of `owner`, as Stop does each; nothing for a null owner.
    void StopAll(const Component* owner);
    /// Whether the routine h names has started and has neither ended nor been asked to stop.
    bool IsRunning(RoutineHandle h) const;
    /// Resumes every routine whose wait is over, other than end-of-frame waits; a wait begun in this frame
    /// lasts at least until the next one.
    void Run(const Clock& clock);
    /// Resumes the routines waiting for the end of this frame; one that waits for it again from there
    /// waits for the end of the next frame.
    void RunEndOfFrame(const Clock& clock);
    /// How many routines are running (suspended ones included).
    std::size_t running() const { return records_.size() - free_.size(); }

    /// For the awaiters: record `record` now waits at `leaf` for `kind` (with `due` or `pred`).
    void SetWait(uint32_t record, Routine::Handle leaf, WaitKind kind, TimeNs due, bool (*pred)(void*),
                 void* ctx);
    /// The scheduler that is resuming a routine right now, or null outside routines.
    static RoutineScheduler* Current();
    /// The world's clock, which the waits measure time by; set by the world.
    const Clock* clock = nullptr;

private:
    struct Record {
        Routine::Handle top;
        Routine::Handle leaf;
        Component* owner = nullptr;
        ObjectId ownerId;
        uint32_t gen = 1;
        WaitKind kind = WaitKind::None;
        TimeNs due = 0;
        int waitFrame = 0;
        uint64_t waitStamp = 0;
        bool (*pred)(void*) = nullptr;
        void* predCtx = nullptr;
        bool running = false;
        bool stopRequested = false;
        bool used = false;
    };
    void Resume(uint32_t index);
    void Release(uint32_t index);
    std::vector<Record> records_;
    std::vector<uint32_t> free_;
    uint64_t stamp_ = 1;
};

/// Resumes once `seconds` of scaled time have passed, in the first frame they have (never in the frame
/// it began); a negative or NaN time is the next frame, an infinite one never. Stands still while the
/// time scale is 0.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// As WaitForSeconds, on real time: it runs on while the game is paused.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes after everything else in this frame has run (LateUpdate included), before deferred destroys
/// and drawing; begun outside a frame, or from an end-of-frame resume, it is the end of the next frame.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

namespace detail {
void SuspendOnPredicate(Routine::Handle h, bool (*pred)(void*), void* ctx);
}

/// Resumes in the first later frame in which pred() holds; pred is asked once a frame, in the routine
/// step.
template <class F>
struct WaitUntil {
    F pred;
    explicit WaitUntil(F f) : pred(std::move(f)) {}
    bool await_ready() { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SuspendOnPredicate(
            h, [](void* self) -> bool { return static_cast<WaitUntil*>(self)->pred(); }, this);
    }
    void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which pred() no longer holds.
template <class F>
struct WaitWhile {
    F pred;
    explicit WaitWhile(F f) : pred(std::move(f)) {}
    bool await_ready() { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SuspendOnPredicate(
            h, [](void* self) -> bool { return !static_cast<WaitWhile*>(self)->pred(); }, this);
    }
    void await_resume() const noexcept {}
};

}  // namespace bexo
