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

/// Identifies a started routine; stays valid (and harmless) after the routine ends.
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

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting a routine inside another runs it to its end as part of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

enum class WaitKind : uint8_t { None, Scaled, Real, NextFrame, EndOfFrame, Predicate };

/// Runs the routines of one world.
class RoutineScheduler {
public:
    RoutineScheduler() {
        records_.reserve(512);
        free_.reserve(512);
    }
    ~RoutineScheduler();
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle h);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle h) const;
    /// Resumes every routine whose wait is over, other than end-of-frame waits.
    void Run(const Clock& clock);
    /// Resumes the routines waiting for the end of this frame.
    void RunEndOfFrame(const Clock& clock);
    std::size_t running() const { return records_.size() - free_.size(); }

    // Used by the awaiters.
    void SetWait(uint32_t record, Routine::Handle leaf, WaitKind kind, TimeNs due, bool (*pred)(void*),
                 void* ctx);
    static RoutineScheduler* Current();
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

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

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

/// Resumes after everything else in this frame has run, before deferred destroys and drawing.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

namespace detail {
void SuspendOnPredicate(Routine::Handle h, bool (*pred)(void*), void* ctx);
}

/// Resumes in the first later frame in which pred() holds.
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
