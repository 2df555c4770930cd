/*
 * Creates scene objects, attaches their components and passes activation changes and searches on
 * to the world. The constructor needs a current world, whereas the static searches find nothing
 * without one.
 */
#include "engine/scene/game_object.h"

#include "engine/scene/world.h"

namespace bexo {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    transform_ = std::make_unique<Transform>();
    transform_->gameObject_ = this;
    // Comes last, so the world receives an object that already has its transform.
    World::current()->Register(this);
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before the refresh, which needs the earlier state to compare with.
    bool wasActive = activeInHierarchy_;
    activeSelf_ = active;
    world_->RefreshActivation(this, wasActive);
}

void GameObject::AttachComponent(Component* c, Component* (*cloner)(const Component&)) {
    c->gameObject_ = this;
    c->cloner_ = cloner;
    components_.emplace_back(c);
    // Otherwise waking is left to the object's activation or the end of copying.
    if (building_ || !activeInHierarchy_) return;
    c->awoken_ = true;
    c->Awake();
    // Awake can change any of these, so they are read afresh.
    if (c->enabled_ && !c->live_ && activeInHierarchy_ && !c->destroyPending_) {
        world_->AddLive(c);
        c->OnEnable();
    }
}

GameObject* GameObject::Find(std::string_view pathOrName) {
    World* w = World::current();
    return w ? w->Find(pathOrName) : nullptr;
}
GameObject* GameObject::FindWithTag(std::string_view t) {
    World* w = World::current();
    return w ? w->FindWithTag(t) : nullptr;
}
void GameObject::FindGameObjectsWithTag(std::string_view t, std::vector<GameObject*>& out) {
    if (World* w = World::current()) w->FindGameObjectsWithTag(t, out);
}

}  // namespace bexo
