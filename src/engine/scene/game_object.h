// An object of the scene: name, tag, layer, activation, a Transform and components.
#pragma once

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

class GameObject : public Object {
public:
    /// Creates an active object at the root of the current world.
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return transform_.get(); }
    World* world() const { return world_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// An active object by name, or by a path of names ("/GvrMainX/Head/Main Camera": from a root).
    static GameObject* Find(std::string_view pathOrName);
    static GameObject* FindWithTag(std::string_view tag);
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
    T* c = new T(std::forward<A>(args)...);
    AttachComponent(c, &CloneAs<T>);
    return c;
}

template <class T>
T* GameObject::GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) return transform_.get();
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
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
