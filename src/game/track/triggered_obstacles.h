// Obstacles that move when the hero rides through a trigger ahead of them: a car pulling out of a side
// street. The animator is the moving part, the activator its trigger volume (tagged "Activator"), and the
// link on the car's root re-arms the pair every time the car leaves the pool.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class Collider;

class ObstacleAnimator : public Component {
public:
    /// The local z the moving part drives to.
    float destinationPosition = 0.0f;
    Ref<Transform> myTransform;
    float initZ = 0.0f;

    void Awake() override;
    /// Drives to destinationPosition; only while the object is active in the scene.
    void Animate();
    /// Stops the drive and puts the local z back where it woke.
    void Reset();
    bool IsAnimating() const { return IsRunning(drive_); }

private:
    Routine Drive();
    RoutineHandle drive_;
};

class ObstacleActivator : public Component {
public:
    Ref<ObstacleAnimator> obstacleAnimator;

    void Awake() override;
    void Update() override;
    /// Arms the trigger: leaves the moving part and switches the collider on.
    void Started();
    /// The hero has passed: the car moves, and the trigger is spent for this life of the car.
    void Activate();

private:
    Ref<Collider> collider_;
};

class ActivatorLink : public Component {
public:
    Ref<ObstacleActivator> activator;

    void OnEnable() override;
    /// Puts the moving part back, as the car goes back to the pool.
    void Reset();

private:
    Routine ArmLater();
    RoutineHandle arm_;
};

}  // namespace bexo
