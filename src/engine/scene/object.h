// Identity of every scene object and component, and the checked reference that reads empty once its
// target is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bexo {

/// Slot and generation of a live object; slot 0 never belongs to anything.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t gen = 0;
    bool operator==(const ObjectId&) const = default;
};

namespace detail {
/// The generation of every id slot, as the registry in object.cpp holds it; read by Object::IsAlive,
/// which runs on every Ref read. Empty before the first object and after the registry is gone.
struct LiveGenerations {
    const uint32_t* gens = nullptr;
    size_t size = 0;
};
extern constinit LiveGenerations liveGenerations;
}  // namespace detail

/// Base of GameObject and Component: owns an id that references use to tell whether it still exists.
class Object {
public:
    Object();
    Object(const Object&);  // a copy is a new object with an id of its own
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId instanceId() const { return id_; }
    /// True for an object whose id is still live (it has not been destroyed).
    static bool IsAlive(ObjectId id) {
        const detail::LiveGenerations& g = detail::liveGenerations;
        return id.slot != 0 && id.slot < g.size && g.gens[id.slot] == id.gen;
    }

private:
    ObjectId id_;
};

class RefBase;
namespace detail {
/// While a component is being copied for Instantiate, every reference constructed by the copy is listed
/// here so that references into the copied tree can be pointed at the copy.
std::vector<RefBase*>*& CloneCapture();
}  // namespace detail

class RefBase {
public:
    Object* raw() const { return ptr_ && Object::IsAlive(id_) ? ptr_ : nullptr; }
    Object* unchecked() const { return ptr_; }
    void Reset(Object* o) {
        ptr_ = o;
        id_ = o ? o->instanceId() : ObjectId{};
    }

protected:
    RefBase() = default;
    explicit RefBase(Object* o) { Reset(o); }
    RefBase(const RefBase& o) : ptr_(o.ptr_), id_(o.id_) {
        if (auto* list = detail::CloneCapture()) list->push_back(this);
    }
    RefBase& operator=(const RefBase& o) = default;

    Object* ptr_ = nullptr;
    ObjectId id_;
};

/// A reference to a scene object or component that reads as null once the target has been destroyed.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* o) : RefBase(o) {}
    Ref(const Ref& o) = default;
    Ref& operator=(const Ref& o) = default;
    Ref& operator=(T* o) {
        Reset(o);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }

    T* get() const { return static_cast<T*>(raw()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    // Free functions taking `T*` (not `const T*`), so `T* == Ref` picks the reversed form outright
    // instead of tying with the built-in pointer comparison; a `const T*` compares through `T*`.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
};

}  // namespace bexo
