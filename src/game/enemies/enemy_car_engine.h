// A traffic car: parked, driving ahead of the hero more slowly than he rides, or coming toward him. The
// obstacle patterns take it from the obstacle pool, start it, and give it back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class ActivatorLink;
class BoxCollider;
class DisableBehind;
class Rigidbody;

class EnemyCarEngine : public Component {
public:
    Ref<Transform> myTransform;
    /// Units per second of an oncoming car, toward the hero.
    float speed = 0.0f;
    /// Faces the hero: comes toward him once started.
    bool isFlipped = false;
    /// Never moves by itself; rides with its road block.
    bool isStatic = true;
    /// Full width of the car, across the road.
    float myWidth = 0.0f;
    /// Velocity along world z applied this frame.
    float finalSpeed = 0.0f;
    Quaternion initRotation;
    bool willMove = false;
    /// Drives ahead at 3 units per second instead of 1 (mixed mode).
    bool moreSpeed = false;
    Ref<Rigidbody> body;
    /// The box whose world bounds are the car's footprint on the road.
    Ref<BoxCollider> hitBox;
    /// The component that placed the car (its pattern) while it is out of the pool.
    Ref<Component> placedBy;
    /// Row of Usage() this car's template counts in; -1 for none.
    int poolSlot = -1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    virtual void StartMoving() { willMove = true; }
    /// Puts the car back as it was and returns it to the obstacle pool.
    virtual void FakeDestroy();
    bool IsStatic() const { return isStatic; }
    bool IsFlipped() const { return isFlipped; }

    /// Where the car stands on the road, in world units, and where it is going: what a player reads
    /// off the road ahead.
    struct Footprint {
        float x = 0.0f, z = 0.0f;
        float halfWidth = 0.0f;   // along x
        float halfLength = 0.0f;  // along z
        float height = 0.0f;      // of its top above the road
        /// Velocity along world z for a hero riding at the speed given, once the car has been started
        /// (a car not yet started drives off as its pattern comes near).
        float vz = 0.0f;
        /// How far along x a side-street car still has to pull out (0 once out, or for any other car).
        float pullX = 0.0f;
    };
    Footprint GetFootprint(float heroSpeed = 0.0f) const;

    /// Every car out of the pool and awake this frame, in no particular order. No allocation.
    static std::span<EnemyCarEngine* const> Live();
    /// Room in the live list for `cars`, made while the scene is built.
    static void ReserveLive(size_t cars);

    /// How many cars of each template the pool holds, how many are out now and at most since the counts
    /// were set up.
    struct PoolUsage {
        std::string name;
        int pooled = 0;
        int out = 0;
        int peak = 0;
    };
    static std::vector<PoolUsage>& Usage();

private:
    // A copy is a new car, outside the live list until it wakes.
    struct LiveSlot {
        uint32_t index = UINT32_MAX;
        LiveSlot() = default;
        LiveSlot(const LiveSlot&) {}
        LiveSlot& operator=(const LiveSlot&) { return *this; }
    };
    LiveSlot live_;
    Ref<ActivatorLink> link_;
    Ref<DisableBehind> behind_;
};

}  // namespace bexo
