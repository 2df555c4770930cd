// A body that flies freely under gravity, forces and drag, or that follows its transform when kinematic.
// Colliders on its object and below it ride with it.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"

namespace bexo {

enum class ForceMode {
    Force,           // mass-dependent, spread over the step
    Acceleration,    // mass-independent, spread over the step
    Impulse,         // mass-dependent, at once
    VelocityChange,  // mass-independent, at once
};

class Rigidbody : public Component {
public:
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.0f;
    Vector3 velocity;
    Vector3 angularVelocity;  // radians per second, world axes
    float drag = 0.0f;
    float angularDrag = 0.05f;
    /// Diagonal rotational inertia per axis, in world axes.
    Vector3 inertiaTensor = Vector3::one();

    void AddForce(Vector3 f, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 t, ForceMode mode = ForceMode::Force);
    /// Places the body there at the next physics step.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    Vector3 position() const;
    Quaternion rotation() const;

    /// A sleeping body stands still until woken, pushed or moved.
    void Sleep() { sleeping_ = true; }
    void WakeUp() { sleeping_ = false; }
    bool IsSleeping() const { return sleeping_; }

    ~Rigidbody() override;
    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    detail::PhysicsSlot slot_;
    Vector3 force_, acceleration_, torque_, angularAcceleration_;
    Vector3 movePosition_;
    Quaternion moveRotation_;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    bool sleeping_ = false;
};

}  // namespace bexo
