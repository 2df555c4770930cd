// An object of the scene: name, tag, layer, activation, a Transform and components.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace bexo {

class Component;
class Transform;
class World;

namespace detail {
/// One per component class; its address is the class's tag (Component::typeTag).
template <class T>
inline int kTypeTag = 0;

/// Whether `c` is a T. A component's exact class is known by its tag, so this costs an address compare;
/// for a T that other classes derive from, the answer for each exact class is worked out once with
/// dynamic_cast and remembered in a small table per T.
template <class T>
bool IsA(const Component* c) {
    const void* have = c->typeTag();
    if (have == &kTypeTag<T>) return true;
    if constexpr (std::is_final_v<T>) {
        if (have) return false;
    }
    if (!have) return dynamic_cast<const T*>(c) != nullptr;
    // Direct-mapped: a tag (an int's address, so its low bit is free) with the answer in that bit. A
    // clash only costs the dynamic_cast again.
    static std::atomic<uintptr_t> memo[32];
    const auto key = reinterpret_cast<uintptr_t>(have);
    std::atomic<uintptr_t>& slot = memo[(key >> 2) & 31u];
    const uintptr_t known = slot.load(std::memory_order_relaxed);
    if ((known & ~uintptr_t{1}) == key) return (known & 1u) != 0;
    const bool is = dynamic_cast<const T*>(c) != nullptr;
    slot.store(key | (is ? 1u : 0u), std::memory_order_relaxed);
    return is;
}

/// Whether T overrides Start, Update or LateUpdate. One it cannot see (a private override, an overload)
/// counts as overridden, so that a hook is never skipped by mistake.
template <class T>
constexpr bool OverridesStart() {
    if constexpr (requires { &T::Start; })
        return !std::is_same_v<decltype(&T::Start), void (Component::*)()>;
    else
        return true;
}
template <class T>
constexpr bool OverridesUpdate() {
    if constexpr (requires { &T::Update; })
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    else
        return true;
}
template <class T>
constexpr bool OverridesLateUpdate() {
    if constexpr (requires { &T::LateUpdate; })
        return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    else
        return true;
}

/// `c` as a T, or null.
template <class T>
T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return IsA<T>(c) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

class GameObject : public Object {
public:
    /// Creates an active object at the root of the current world, which must exist.
    explicit GameObject(std::string name = "GameObject");
    /// Only its world deletes it (World::Destroy, DestroyImmediate, or the world's own end).
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    /// 0..31, as World::NameToLayer gives them; physics reads only its low five bits.
    int layer = 0;

    /// Never null.
    Transform* transform() const { return transform_.get(); }
    /// The world that owns it; never null.
    World* world() const { return world_; }
    /// Its own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active, and every ancestor active too.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Sets the active flag. If that changes activeInHierarchy for it and its children, their components
    /// hear Awake (the first time) and OnEnable, parents first, or OnDisable, with their routines
    /// stopped (delayed calls carry on). Setting the flag it already has does nothing.
    void SetActive(bool active);
    /// Whether its tag is `t`.
    bool CompareTag(std::string_view t) const { return tag == t; }

    /// Makes a T from `args` and attaches it after the others. On an object active in the hierarchy it
    /// wakes at once (Awake, then OnEnable if enabled); otherwise it waits for the object's activation.
    template <class T, class... A>
    T* AddComponent(A&&... args);
    /// The first component that is a T, pending destruction or not; the transform for T = Transform; null
    /// if there is none.
    template <class T>
    T* GetComponent() const;
    /// Appends every component that is a T to `out` (the transform is not among them).
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    /// The first T on this object or below it, depth first, children in order; objects inactive in the
    /// hierarchy are skipped unless includeInactive (so an inactive object finds nothing by default).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Appends every T on this object and below it to `out`, in the order GetComponentInChildren looks.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// The first T on this object or the nearest ancestor that has one, active or not; null if none.
    template <class T>
    T* GetComponentInParent() const;
    /// Its components in the order they were added, without the transform.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// An active object of the current world by name, or by a path of names ("/GvrMainX/Head/Main
    /// Camera": from a root; "Head/Main Camera": from any object); null if none, or with no world.
    static GameObject* Find(std::string_view pathOrName);
    /// The first active object of the current world with that tag, roots in order and depth first; null
    /// if none, or with no world.
    static GameObject* FindWithTag(std::string_view tag);
    /// Appends every active object of the current world with that tag to `out`, in FindWithTag's order.
    static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    void AttachComponent(Component* c, Component* (*cloner)(const Component&));
    template <class T>
    static Component* CloneAs(const Component& c);

    World* world_ = nullptr;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool building_ = false;  // being copied: components wake only once the whole copy exists
    size_t worldIndex_ = 0;
};

template <class T>
Component* GameObject::CloneAs(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>)
        return new T(static_cast<const T&>(c));
    else
        return nullptr;
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one Transform, made with it");
    T* c = new T(std::forward<A>(args)...);
    c->typeTag_ = &detail::kTypeTag<T>;
    c->hooks_ = static_cast<uint8_t>((detail::OverridesStart<T>() ? Component::kStartHook : 0) |
                                     (detail::OverridesUpdate<T>() ? Component::kUpdateHook : 0) |
                                     (detail::OverridesLateUpdate<T>() ? Component::kLateUpdateHook : 0));
    AttachComponent(c, &CloneAs<T>);
    return c;
}

template <class T>
T* GameObject::GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
        return transform_.get();
    } else {
        for (const auto& c : components_)
            if (T* t = detail::As<T>(c.get())) return t;
        return nullptr;
    }
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (T* t = detail::As<T>(c.get())) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->children())
        child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_.get(); t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace bexo

namespace bexo {
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
}  // namespace bexo
