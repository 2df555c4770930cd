// A developer's camera for screenshots, toggled with F9: the game stands still and the music falls
// silent while a drag orbits the camera round the hero and a two-finger pinch changes its field of view.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class Camera;

class ScreenShotCamControl : public Component {
public:
    enum class Mode { OFF, ON };

    Mode mode = Mode::OFF;
    Ref<Transform> target;     // orbited; the camera's follow target when unset
    Ref<GameObject> rotator;   // the pivot the camera hangs from while the mode is on
    float xSpeed = 125.0f;     // degrees of yaw per second per pixel of horizontal drag
    float ySpeed = 50.0f;      // degrees of pitch per second per pixel of vertical drag
    float x = 0.0f, y = 0.0f;  // the orbit since the drag began
    static constexpr float kMinFov = 10.0f, kMaxFov = 150.0f;
    static constexpr Vector3 kReleasePosition{0.0f, 5.0f, -5.0f};

    void Awake() override;
    void Update() override;

    /// Stops the game and hangs the camera from a pivot at the target.
    void Init();
    /// Hands the camera back to its rig and lets the game go on at the time scale it had before Init (a
    /// game paused before stays paused).
    void Disable();

private:
    void Orbit();
    void Pinch();

    Ref<Camera> camera_;
    Ref<Transform> home_;  // the camera's parent before Init
    Quaternion dragStart_;
    float timeScaleBefore_ = 1.0f;
    int lastTouches_ = 0;
};

}  // namespace bexo
