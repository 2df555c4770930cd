// A traffic car: parked, driving ahead of the hero more slowly than he rides, or coming toward him. The
// obstacle patterns take it from the obstacle pool, start it, and give it back. A car that is hit is
// thrown into the air, blows up and goes back to the pool by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class ActivatorLink;
class BoxCollider;
class DisableBehind;
class Material;
class MeshRenderer;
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
    /// The explosion's template; its copies wait in the powerups pool.
    Ref<GameObject> crashParticles;
    /// Worn by the wreck in place of the paint, if set.
    std::shared_ptr<Material> crashMaterial;
    /// Running sideways position of a side step; 0 when the car is not stepping.
    float displacementX = 0.0f;
    /// The renderers that change material on a wreck, each with the material it wears otherwise.
    struct Look {
        Ref<MeshRenderer> renderer;
        std::shared_ptr<Material> original;
    };
    std::vector<Look> rens;

    /// Seconds from the hit to the explosion, and from the explosion to the pool.
    static constexpr float kWreckFlight = 2.0f;
    static constexpr float kAfterBlast = 0.25f;
    /// The wreck's push and spin are drawn as forces acting for this long.
    static constexpr float kPushStep = 0.02f;
    /// How close to the road's middle a side step ends, less the car's width.
    static constexpr float kStepEdge = 1.5f;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    virtual void StartMoving() { willMove = true; }
    /// A hit by the protected hero, another obstacle, an enemy or a missile wrecks the car.
    void OnTriggerEnter(Collider* other) override;
    /// Wrecks the car: it is thrown up spinning, explodes kWreckFlight seconds later and is back in the
    /// pool kAfterBlast after that. A wreck no longer hits anything, so wrecking it again does nothing.
    virtual void DestroyMe();
    /// Puts the car back as it was and returns it to the obstacle pool.
    virtual void FakeDestroy();
    bool IsStatic() const { return isStatic; }
    bool IsFlipped() const { return isFlipped; }
    bool IsWrecked() const { return wrecked_; }
    /// Whether its renderers wear the wreck's material (false with none listed or no wreck material).
    bool LooksWrecked() const;
    /// Moves the car toward the road's edge on its side (the centre counts as the left), a step a frame,
    /// until it is 1.5 units from the middle less its width.
    void StepAside();
    /// The size of the car's box.
    Vector3 SizeOfMesh() const;
    /// Lists the renderers below the car (effects aside) with their materials, into rens.
    void CollectRenderers();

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
    RoutineHandle wreck_, step_;
    bool wrecked_ = false;

    /// Every renderer in rens wears crashMaterial, or its own material again.
    void WearWreckLook(bool wreck);
    /// A whole car again: its paint, its box, its body kinematic and still.
    void Mend();
    Routine Wreck();
    void BlowUp();
};

}  // namespace bexo
