// World-space shapes of colliders (spheres and oriented boxes), their bounds, and the exact overlap and ray
// tests between them.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/math.h"

namespace bexo {

/// An axis-aligned box in world space.
struct Bounds {
    Vector3 min, max;

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

/// A sphere or an oriented box in world space.
struct Shape {
    enum class Kind : uint8_t { Sphere, Box };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // unit, box only
    Vector3 half;                                                             // box only
    float radius = 0.0f;                                                      // sphere only

    static Shape Sphere(Vector3 c, float r) {
        Shape s;
        s.kind = Kind::Sphere;
        s.center = c;
        s.radius = r;
        return s;
    }
    static Shape Box(Vector3 c, Quaternion rotation, Vector3 halfExtents) {
        Shape s;
        s.kind = Kind::Box;
        s.center = c;
        s.axis[0] = rotation * Vector3::right();
        s.axis[1] = rotation * Vector3::up();
        s.axis[2] = rotation * Vector3::forward();
        s.half = halfExtents;
        return s;
    }

    /// The smallest axis-aligned box around it; inline, since the physics takes it for every collider
    /// that moved.
    Bounds bounds() const {
        Vector3 e;
        if (kind == Kind::Sphere) {
            e = {radius, radius, radius};
        } else {
            const Vector3 u = axis[0] * half.x, v = axis[1] * half.y, w = axis[2] * half.z;
            e = {std::fabs(u.x) + std::fabs(v.x) + std::fabs(w.x),
                 std::fabs(u.y) + std::fabs(v.y) + std::fabs(w.y),
                 std::fabs(u.z) + std::fabs(v.z) + std::fabs(w.z)};
        }
        return {center - e, center + e};
    }
    /// Closest point of the shape to p (p itself when inside).
    Vector3 ClosestPoint(Vector3 p) const;
};

/// Touching shapes count as overlapping.
bool Overlap(const Shape& a, const Shape& b);

/// Where a ray from `origin` along the unit vector `dir` first enters the shape within maxDistance. A ray
/// that starts inside the shape does not hit it.
bool Raycast(const Shape& s, Vector3 origin, Vector3 dir, float maxDistance, float& distance,
             Vector3& normal);

}  // namespace bexo
