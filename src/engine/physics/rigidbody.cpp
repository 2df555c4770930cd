/*
 * Turns pushes on a body into velocity, or into sums and targets held for PhysicsWorld, which is a
 * friend and can reach them. Instant modes write the public velocities at once, while the
 * spread-out modes add to private totals. Pushes on a non-kinematic body and requested moves also
 * wake it. Enabling registers the body with its object's world; disabling and destruction go
 * through slot_.world instead and do nothing when that is null.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace bexo {

namespace {
float Inverse(float v) {
    // The floor keeps a zero or negative mass from giving infinity or a reversed push: mass 2
    // gives 0.5, mass 0 gives about 1e7.
    return 1.0f / std::max(v, 1e-7f);
}
Vector3 DivideByInertia(Vector3 t, Vector3 inertia) {
    return {t.x * Inverse(inertia.x), t.y * Inverse(inertia.y), t.z * Inverse(inertia.z)};
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (slot_.world) slot_.world->RemoveBody(this);
}

void Rigidbody::OnEnable() {
    gameObject()->world()->physics().Register(this);
}

void Rigidbody::OnDisable() {
    if (slot_.world) slot_.world->Unregister(this);
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    if (isKinematic) return;  // only the transform moves a kinematic body
    sleeping_ = false;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            acceleration_ += f;
            break;
        case ForceMode::Impulse:
            // An impulse of 10 on mass 2 adds 5 to the velocity.
            velocity += f * Inverse(mass);
            break;
        case ForceMode::VelocityChange:
            velocity += f;
            break;
    }
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    if (isKinematic) return;
    sleeping_ = false;
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += t;
            break;
        case ForceMode::Impulse:
            // Dividing axis by axis is enough because the inertia is diagonal: an impulse of 2
            // about x with inertia 4 adds 0.5 radians per second.
            angularVelocity += DivideByInertia(t, inertiaTensor);
            break;
        case ForceMode::VelocityChange:
            angularVelocity += t;
            break;
    }
}

void Rigidbody::MovePosition(Vector3 p) {
    // Only the target is stored, so position() still returns the transform's old place after this
    // call, and a second call before the target is used replaces the first. Kinematic bodies are
    // accepted here, unlike in AddForce.
    movePosition_ = p;
    hasMovePosition_ = true;
    sleeping_ = false;
}

void Rigidbody::MoveRotation(Quaternion q) {
    moveRotation_ = q;
    hasMoveRotation_ = true;
    sleeping_ = false;
}

Vector3 Rigidbody::position() const {
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    return transform()->rotation();
}

}  // namespace bexo
