// Static multicast events with no result. Handlers run in the order they were added; a firing works on a
// snapshot of the list, so a handler may add or remove any handler (itself included) without disturbing
// the firing in progress. A handler whose object has been destroyed is skipped.
//
//     static Event<> OnGameOut;
//     OnGameOut += {this, &Hud::Hide};   OnGameOut -= {this, &Hud::Hide};   OnGameOut();
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/core/member_key.h"
#include "engine/scene/object.h"

namespace bexo {

template <class... Args>
class Event {
public:
    struct Handler {
        void* target = nullptr;
        void (*thunk)(void*, const MemberKey&, Args...) = nullptr;
        MemberKey key;
        ObjectId alive;  // empty for targets that are not scene objects

        Handler() = default;
        template <class T, class U>
        Handler(T* obj, void (U::*fn)(Args...)) : target(static_cast<U*>(obj)), key(MemberKey::Of(fn)) {
            thunk = [](void* t, const MemberKey& k, Args... a) {
                (static_cast<U*>(t)->*(k.As<void (U::*)(Args...)>()))(a...);
            };
            if constexpr (std::is_base_of_v<Object, T>) alive = static_cast<Object*>(obj)->instanceId();
        }
        /// A free function or static member.
        Handler(void (*fn)(Args...)) : target(reinterpret_cast<void*>(fn)) {
            thunk = [](void* t, const MemberKey&, Args... a) {
                reinterpret_cast<void (*)(Args...)>(t)(a...);
            };
        }
        bool operator==(const Handler& o) const {
            return target == o.target && thunk == o.thunk && key == o.key;
        }
    };

    // Room for the listeners a scene subscribes at once (every pooled pickup on the road listens to some
    // events), so that subscribing during play does not allocate.
    static constexpr size_t kReserved = 64;
    Event() { handlers_.reserve(kReserved); }
    Event& operator+=(const Handler& h) {
        handlers_.push_back(h);
        return *this;
    }
    /// Removes the last matching handler, as a delegate list does.
    Event& operator-=(const Handler& h) {
        for (size_t i = handlers_.size(); i-- > 0;)
            if (handlers_[i] == h) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        return *this;
    }
    void operator()(Args... args) const { Invoke(args...); }
    void Invoke(Args... args) const {
        ++fireCount_;
        if (handlers_.empty()) return;
        // One snapshot buffer per nesting depth keeps firing free of allocation once warmed up.
        static std::vector<std::vector<Handler>> buffers;
        static size_t depth = 0;
        if (buffers.size() <= depth) buffers.emplace_back().reserve(kReserved);
        buffers[depth].assign(handlers_.begin(), handlers_.end());
        const size_t n = buffers[depth].size();
        ++depth;
        for (size_t i = 0; i < n; ++i) {
            const Handler& h = buffers[depth - 1][i];
            if (h.alive.slot != 0 && !Object::IsAlive(h.alive)) continue;
            h.thunk(h.target, h.key, args...);
        }
        --depth;
    }
    size_t count() const { return handlers_.size(); }
    bool empty() const { return handlers_.empty(); }
    void Clear() { handlers_.clear(); }
    /// Times this event has fired, with or without handlers.
    uint64_t fired() const { return fireCount_; }

private:
    std::vector<Handler> handlers_;
    mutable uint64_t fireCount_ = 0;
};

}  // namespace bexo
