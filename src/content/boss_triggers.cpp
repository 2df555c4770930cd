/*
 * Adds trigger colliders to game objects, the box with an optional body and the sphere always with
 * one, and hands back the collider.
 */
#include "content/boss_triggers.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace bexo::content {

namespace {
void Body(GameObject* go) {
    auto* rb = go->AddComponent<Rigidbody>();
    // Kinematic with gravity off, so the physics step neither drops nor pushes the object.
    rb->isKinematic = true;
    rb->useGravity = false;
}
}  // namespace

Component* AddBoxTrigger(GameObject* go, Vector3 center, Vector3 size, bool body) {
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->center = center;
    box->size = size;
    if (body) Body(go);
    return box;
}

Component* AddSphereTriggerWithBody(GameObject* go, float radius, Vector3 center) {
    auto* s = go->AddComponent<SphereCollider>();
    s->isTrigger = true;
    s->radius = radius;
    s->center = center;
    Body(go);
    return s;
}

}  // namespace bexo::content
