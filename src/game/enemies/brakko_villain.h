// Brakko's roaming raiders: a spawner sends one down the road every 20 seconds of play; each drifts back
// toward the hero and blows up when it meets the unprotected hero, the boss villain or a missile.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class BoxCollider;

/// On each roaming villain vehicle. Its copies wait in the powerups pool and go back there when they blow
/// up, when the game goes to the menus or ends, and when the hero has left them behind.
class BrakkoVillainEninge : public Component {
public:
    /// The box whose world bounds are the vehicle's footprint; its width is taken from it.
    Ref<BoxCollider> hitBox;
    Ref<Transform> myTransform;
    /// The explosion's template; its copies wait in the powerups pool.
    Ref<GameObject> crashParticles;
    float myWidth = 0.0f;
    /// Running sideways position of a side step; 0 when the vehicle is not stepping.
    float displacementX = 0.0f;
    /// Turned round (yaw 180) when it came on: it drives toward the hero.
    bool isFlipped = false;

    /// Its own speed along the road: with the hero, or toward him when flipped.
    static constexpr float kAheadSpeed = 2.0f;
    static constexpr float kOncomingSpeed = 5.0f;
    /// How close to the road's middle a side step ends, less the vehicle's width.
    static constexpr float kStepEdge = 2.5f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;

    /// Moves the vehicle toward the road's edge on its side (the centre counts as the left), a step a
    /// frame.
    void StepAside();
    /// Blows it up where it is and sends it back to the pool.
    void Explode();
    /// Velocity along world z for a hero riding at `heroSpeed`.
    float VelocityZ(float heroSpeed) const { return (isFlipped ? -kOncomingSpeed : kAheadSpeed) - heroSpeed; }

    /// Every roaming villain out on the road this frame, in no particular order. No allocation.
    static std::span<BrakkoVillainEninge* const> Live();
    /// Room in the live list, made while the scene is built.
    static void ReserveLive(size_t villains);

private:
    struct LiveSlot {
        uint32_t index = UINT32_MAX;
        LiveSlot() = default;
        LiveSlot(const LiveSlot&) {}
        LiveSlot& operator=(const LiveSlot&) { return *this; }
    };
    LiveSlot live_;
    RoutineHandle step_;
    void GoHome();
};

/// Sends a roaming villain, one of `brakkoVillains` at random, from the pool onto the road every
/// kSpawnPeriod seconds (scaled time) while a run is being played.
class BrakkoVillainSpawn : public Component, public SceneSingleton<BrakkoVillainSpawn> {
public:
    std::vector<Ref<GameObject>> brakkoVillains;

    static constexpr float kSpawnPeriod = 20.0f;
    static constexpr Vector3 kSpawnPoint{-1.0f, 0.1f, 70.0f};

    void Start() override;
    void OnDestroy() override { Release(this); }
    void SpawnBrakkoVillain();
};

}  // namespace bexo
