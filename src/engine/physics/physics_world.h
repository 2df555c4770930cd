// Trigger volumes and simple rigid bodies of one world: free flight under gravity and forces, and trigger
// enter and leave between colliders of which at least one rides a rigid body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/geometry.h"
#include "engine/scene/object.h"

namespace bexo {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
struct RaycastHit;

class PhysicsWorld {
public:
    PhysicsWorld();
    /// Colliders and bodies still registered are let go: they no longer point at it.
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Moves dynamic bodies by dt seconds, then reports trigger enters and leaves, leaves first. Nothing
    /// for a dt that is not above 0, or when asked from inside this world's own trigger callbacks.
    void Step(float dt);
    /// Takes a collider into the physics from the next step on (Collider::OnEnable does). Nothing for
    /// null or one already registered, here or in another world.
    void Register(Collider* c);
    /// Takes it out at once and ends its contacts: the other side hears OnTriggerExit, unless its enter
    /// of this same step is still to be told, which is then withdrawn. Nothing for null or a collider
    /// not registered here.
    void Unregister(Collider* c);
    /// Takes a body into the physics (Rigidbody::OnEnable does); nothing for null or one registered.
    void Register(Rigidbody* rb);
    /// Takes a body out; nothing for null or one not registered here.
    void Unregister(Rigidbody* rb);
    /// From here on colliders leave without telling anyone: the world is being torn down.
    void BeginTeardown() { silent_ = true; }
    /// An object changed parent (Transform::SetParent tells it): which colliders ride which body is
    /// worked out again at the next step.
    void HierarchyChanged() { ridersStale_ = true; }

    /// Added to the acceleration of every dynamic body that uses gravity.
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    /// Colliders on layers a and b stop (or start again) triggering each other; queries still see them.
    /// Layers out of 0..31 are ignored.
    void IgnoreLayerCollision(int a, int b, bool ignore);
    /// Whether layers a and b ignore each other; false for layers out of 0..31.
    bool GetIgnoreLayerCollision(int a, int b) const;

    /// Fills `out` (cleared first) with every registered collider on a layer of layerMask that touches the
    /// sphere, triggers included, as the transforms stand now; returns how many. A negative radius counts
    /// as its size.
    int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, int layerMask) const;
    /// The nearest registered collider on a layer of layerMask that the ray meets within maxDistance, as
    /// the transforms stand now; colliders that contain the origin are not hit. False for a zero
    /// direction or a maxDistance below 0 or NaN. `hit` may be null.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, int layerMask) const;

    /// Registered colliders and bodies.
    size_t colliderCount() const { return slots_.size() - freeSlots_.size(); }
    size_t bodyCount() const { return bodies_.size(); }
    /// Trigger pairs touching as of the last step.
    size_t pairCount() const { return pairs_.size(); }

private:
    friend class Collider;
    friend class Rigidbody;
    struct Entry {
        Collider* collider = nullptr;  // null: a free slot
        ObjectId id;
        Shape shape;
        // What `shape` was taken from; the step takes it afresh only when one of them changes.
        const Transform* shapeTransform = nullptr;
        uint64_t shapeVersion = 0;
        uint64_t placementVersion = 0;  // the transform's placementVersion when `shape` was taken
        Vector3 shapeCenter, shapeSize;
        int32_t body = -1;        // index in bodies_ as of the last step
        uint32_t sortedStep = 0;  // the step that last put it in sorted_
        bool trigger = false;
    };
    struct Event {
        Collider* a;
        Collider* b;
        ObjectId aId, bId;
        bool enter;
        bool cancelled = false;
        uint8_t progress = 0;  // 1: a's side is being told, 2: b's side
    };
    struct Leaving {
        Collider* other;
        ObjectId otherId;
    };

    /// Collider::shapeSize and turnsWithObject, called directly on the engine's own boxes and spheres
    /// (whose versions of them are final) rather than through the virtual table.
    static Vector3 ShapeSizeOf(const Collider* c);
    static bool TurnsWithObject(const Collider* c);
    /// `f` called with `c` as the box or sphere it is, else as a collider.
    template <class F>
    static auto OnShape(const Collider* c, F f);
    void Integrate(float dt);
    void Refresh();
    bool HasOwnBody(const GameObject* go) const;
    void Ride(const Transform* t, int32_t body);
    void Sort();
    void FindPairs();
    void Test(uint32_t s, uint32_t j);
    void Dispatch();
    void TellSide(Collider* self, ObjectId selfId, Collider* other, ObjectId otherId, bool enter,
                  size_t event);
    void TellObject(GameObject* go, Collider* self, ObjectId selfId, Collider* other, ObjectId otherId,
                    bool enter, size_t event);
    void Remove(Collider* c, bool notify);
    void RemoveBody(Rigidbody* rb);
    bool Ignored(uint32_t a, uint32_t b) const { return (ignore_[a & 31] >> (b & 31)) & 1u; }
    bool Ignored(const Collider* a, const Collider* b) const;

    std::vector<Entry> slots_;
    std::vector<Bounds> bounds_;  // per slot, kept apart so the broad phase scans memory densely
    std::vector<uint32_t> freeSlots_;
    std::vector<Rigidbody*> bodies_;
    std::vector<const GameObject*> bodyObjects_;  // sorted, to tell where one body's riders end
    bool bodiesChanged_ = true;
    bool ridersStale_ = true;       // a collider, a body or a parent changed since riders_ was found
    std::vector<uint32_t> riders_;  // slots of colliders on a body
    // Sweep along the axis the colliders spread most: slots by the low end of their bounds on it, kept
    // from step to step so that re-sorting is nearly free. Colliders much longer than the rest stand aside.
    struct Swept {
        float low;
        uint32_t slot;
    };
    std::vector<Swept> sorted_;
    std::vector<uint32_t> large_;
    int axis_ = 2;
    float reach_ = 0;  // longest extent on the axis among the sorted
    uint32_t step_ = 0;
    Vector3 centerSum_, centerSquares_;
    Vector3 extentSum_;
    std::vector<uint64_t> pairs_;  // sorted (low slot << 32 | high slot)
    std::vector<uint64_t> found_;
    std::vector<Event> events_;
    std::vector<Leaving> leaving_;
    uint32_t ignore_[32] = {};
    bool anyIgnored_ = false;
    bool silent_ = false;
    bool stepping_ = false;  // between the start of a step and the end of its callbacks
};

}  // namespace bexo
