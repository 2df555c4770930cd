// Clean-up behind the hero: objects that drive on their own (traffic cars, the boss's obstacles) go back
// to the obstacle pool once they are well behind him or have fallen off the road, instead of waiting for
// their road block to be retired.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class EnemyCarEngine;

namespace behind {
/// Behind the hero (he rides at about z = 0, facing +z).
constexpr float kBehindZ = -8.0f;
/// Fallen off the road.
constexpr float kFallenY = -10.0f;
/// Scaled seconds between two looks; the first comes this long after the object is enabled.
constexpr float kCheckPeriod = 2.0f;
inline bool IsLeftBehind(Vector3 p) {
    return p.z < kBehindZ || p.y < kFallenY;
}
}  // namespace behind

/// On a traffic car: hands a car left behind back through its FakeDestroy(). A parked car rides with its
/// block and goes home with it, so it switches this component off.
class DisableBehind : public Component {
public:
    Ref<Transform> myTransform;

    void Awake() override;
    void OnEnable() override;

private:
    Routine Check();
    Ref<EnemyCarEngine> car_;
};

/// On a boss obstacle: the same look, and the object itself goes back to the obstacle pool.
class DisableBehindBoss : public Component {
public:
    Ref<Transform> myTransform;

    void OnEnable() override;

private:
    Routine Check();
};

}  // namespace bexo
