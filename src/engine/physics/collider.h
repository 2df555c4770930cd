// Trigger volumes attached to scene objects: an abstract Collider, and the box and sphere shapes.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/geometry.h"
#include "engine/scene/component.h"

namespace bexo {

class PhysicsWorld;
class Rigidbody;

namespace detail {
/// Where a collider or body is registered with its world's physics; a copy starts unregistered, since
/// Instantiate copies components before they wake.
struct PhysicsSlot {
    PhysicsWorld* world = nullptr;
    uint32_t index = UINT32_MAX;
    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }
};
}  // namespace detail

/// Takes part in the physics while enabled and its object is active.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center;  // in the object's local space

    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    /// The enabled Rigidbody on this object or its nearest ancestor that has one, or null.
    Rigidbody* attachedRigidbody() const;
    /// The shape in world space as the transform stands now.
    virtual Shape worldShape() const = 0;
    /// Its own sizes (a box's size; a sphere's radius in x): with `center` and the transform, all that
    /// worldShape reads. The physics takes the shape afresh only when one of them has changed.
    virtual Vector3 shapeSize() const = 0;
    /// Whether its object's own turning moves or turns the shape (not for a sphere on its centre).
    virtual bool turnsWithObject() const { return true; }
    Bounds bounds() const { return worldShape().bounds(); }
    Vector3 ClosestPoint(Vector3 p) const { return worldShape().ClosestPoint(p); }

    void OnEnable() final;
    void OnDisable() final;

protected:
    // Which of the engine's shapes it is, so that the physics reads a box's or a sphere's sizes without a
    // virtual call; Other for any other kind, which is asked through shapeSize and turnsWithObject.
    enum class ShapeKind : uint8_t { Other, Box, Sphere };
    explicit Collider(ShapeKind kind) : kind_(kind) {}

private:
    friend class PhysicsWorld;
    detail::PhysicsSlot slot_;
    ShapeKind kind_ = ShapeKind::Other;
};

/// An oriented box: `size` in local units, turned and scaled with the object.
class BoxCollider : public Collider {
public:
    Vector3 size = Vector3::one();
    BoxCollider() : Collider(ShapeKind::Box) {}
    Shape worldShape() const override;
    Vector3 shapeSize() const final { return size; }
    bool turnsWithObject() const final { return true; }
};

/// A sphere whose radius grows with the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    SphereCollider() : Collider(ShapeKind::Sphere) {}
    Shape worldShape() const override;
    Vector3 shapeSize() const final { return {radius, 0.0f, 0.0f}; }
    bool turnsWithObject() const final { return !(center == Vector3{}); }
};

}  // namespace bexo
