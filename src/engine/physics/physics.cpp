/*
 * Forwards each static call to the physics of the world current at that moment, so gravity and
 * layer rules belong to that world and do not carry over to another.
 */
#include "engine/physics/physics.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace bexo {

namespace {
// Needs a current world: the pointer is used unchecked.
PhysicsWorld& P() {
    return World::current()->physics();
}
}  // namespace

// Null after a miss on a fresh hit, as Raycast fills it only on success.
Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

Vector3 Physics::gravity() {
    return P().gravity;
}
void Physics::SetGravity(Vector3 g) {
    P().gravity = g;
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    P().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return P().GetIgnoreLayerCollision(a, b);
}
int Physics::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, int layerMask) {
    return P().OverlapSphere(center, radius, out, layerMask);
}
// The direction may have any nonzero length: {0, 0, 5} with maxDistance 2 reaches 2 units, not 10.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, int layerMask) {
    return P().Raycast(origin, direction, maxDistance, hit, layerMask);
}

}  // namespace bexo
