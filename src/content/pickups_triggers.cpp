/*
 * Attaches sphere triggers to objects that already exist: a pickup gets a collider alone, while a
 * magnet volume also gets a rigidbody.
 */
#include "content/pickups_triggers.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace bexo::content {

void AddPickupTrigger(GameObject* pickup, float radius, Vector3 center) {
    auto* trigger = pickup->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = radius;
    trigger->center = center;
}

void AddMagnetVolume(GameObject* volume, float radius) {
    auto* trigger = volume->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = radius;
    auto* body = volume->AddComponent<Rigidbody>();
    // Kinematic and free of gravity, the body follows its transform instead of falling.
    body->isKinematic = true;
    body->useGravity = false;
}

}  // namespace bexo::content
