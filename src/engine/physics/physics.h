// The game's view of the current world's physics: gravity, layer rules, and overlap and ray queries.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/math.h"

namespace bexo {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

class Physics {
public:
    static constexpr int AllLayers = ~0;

    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    /// Colliders on layers a and b no longer trigger each other (queries still see them).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    /// Fills `out` with every enabled collider (triggers included) that touches the sphere, and returns
    /// how many.
    static int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                             int layerMask = AllLayers);
    /// The nearest collider a ray meets within maxDistance; colliders that contain the origin are not
    /// hit. `hit` may be null.
    static bool Raycast(Vector3 origin, Vector3 direction,
                        float maxDistance = std::numeric_limits<float>::infinity(), RaycastHit* hit = nullptr,
                        int layerMask = AllLayers);
};

}  // namespace bexo
