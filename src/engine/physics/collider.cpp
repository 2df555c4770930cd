#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace bexo {

Collider::~Collider() {
    // Only reached registered if the object skipped its OnDisable; nobody may be told about a half-gone
    // collider.
    if (slot_.world) slot_.world->Remove(this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* rb = detail::As<Rigidbody>(c.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() {
    gameObject()->world()->physics().Register(this);
}

void Collider::OnDisable() {
    if (slot_.world) slot_.world->Unregister(this);
}

namespace {
// The matrix's translation is exactly the position, so a collider centred on its object needs no matrix.
Vector3 WorldCenter(const Transform* t, Vector3 center) {
    return center == Vector3{} ? t->position() : t->TransformPoint(center);
}
}  // namespace

Shape BoxCollider::worldShape() const {
    const Transform* t = transform();
    Vector3 s = t->lossyScale();
    Vector3 half{std::fabs(s.x * size.x) * 0.5f, std::fabs(s.y * size.y) * 0.5f,
                 std::fabs(s.z * size.z) * 0.5f};
    return Shape::Box(WorldCenter(t, center), t->rotation(), half);
}

Shape SphereCollider::worldShape() const {
    const Transform* t = transform();
    Vector3 s = t->lossyScale();
    float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return Shape::Sphere(WorldCenter(t, center), std::fabs(radius) * k);
}

}  // namespace bexo
