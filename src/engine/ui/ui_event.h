// The handlers of a widget (a button's click, a slider's new value). Wiring a handler may allocate; firing
// never does. A handler may add or remove handlers, itself included, while it runs: one added joins from
// the next firing, one removed is not called again. A handler bound to a scene object is skipped once that
// object is destroyed.
//
//     button->onClick.AddListener(this, &PauseLook::Resume);
//     slider->onValueChanged.AddListener([label](float v) { label->SetNumber(v); });
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/object.h"

namespace bexo {

template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;

    /// Returns an id for RemoveListener.
    int AddListener(Fn fn) { return Add(std::move(fn), ObjectId{}); }
    /// A member of a scene object (or of anything else); for a scene object it stops once that is gone.
    template <class T, class U>
    int AddListener(T* obj, void (U::*method)(Args...)) {
        ObjectId alive;
        if constexpr (std::is_base_of_v<Object, T>) alive = static_cast<Object*>(obj)->instanceId();
        U* target = obj;
        return Add([target, method](Args... a) { (target->*method)(a...); }, alive);
    }
    /// The spelling of a plain list of handlers, which older wiring uses.
    void push_back(Fn fn) { AddListener(std::move(fn)); }

    void RemoveListener(int id) {
        for (Entry& e : entries_)
            if (e.id == id) Drop(e);
        for (Entry& e : joining_)
            if (e.id == id) Drop(e);
    }
    void RemoveAllListeners() {
        for (Entry& e : entries_)
            Drop(e);
        joining_.clear();
    }

    void Invoke(Args... args) {
        // Firing walks the list by index and never moves it: additions wait in joining_ until the
        // outermost firing ends, removals only mark their entry.
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = entries_[i];
            if (e.removed) continue;
            if (e.alive.slot != 0 && !Object::IsAlive(e.alive)) continue;
            e.fn(args...);
        }
        if (--depth_ == 0) Settle();
    }
    void operator()(Args... args) { Invoke(args...); }

    /// Handlers that would run now.
    size_t count() const {
        size_t n = 0;
        for (const Entry& e : entries_)
            n += e.removed ? 0 : 1;
        for (const Entry& e : joining_)
            n += e.removed ? 0 : 1;
        return n;
    }
    bool empty() const { return count() == 0; }

private:
    struct Entry {
        int id = 0;
        Fn fn;
        ObjectId alive;
        bool removed = false;
    };
    int Add(Fn fn, ObjectId alive) {
        const int id = nextId_++;
        Entry e{id, std::move(fn), alive, false};
        if (depth_ > 0)
            joining_.push_back(std::move(e));
        else
            entries_.push_back(std::move(e));
        return id;
    }
    void Drop(Entry& e) {
        e.removed = true;
        if (depth_ == 0) Settle();
    }
    void Settle() {
        size_t w = 0;
        for (size_t r = 0; r < entries_.size(); ++r)
            if (!entries_[r].removed) {
                if (w != r) entries_[w] = std::move(entries_[r]);
                ++w;
            }
        entries_.resize(w);
        for (Entry& e : joining_)
            if (!e.removed) entries_.push_back(std::move(e));
        joining_.clear();
    }

    std::vector<Entry> entries_, joining_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace bexo
