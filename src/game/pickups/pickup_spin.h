// Turns a pickup about the vertical, and optionally bobs it, so that pickups catch the eye on the road.
#pragma once

#include <cmath>

#include "engine/scene/scene.h"

namespace bexo {

class PickupSpin : public Component {
public:
    float degreesPerSecond = 180.0f;
    float phase = 0.0f;  // degrees
    /// Above 0: rocks this many degrees either way instead of turning round, so a face stays in view.
    float swingDegrees = 0.0f;
    float swingSpeed = 2.0f;  // radians per second
    /// Up and down by this much around the spot it woke at; 0 leaves the position alone.
    float bobHeight = 0.0f;
    float bobSpeed = 3.0f;  // radians per second

    void Awake() override {
        transform_ = transform();
        basePosition_ = transform_->localPosition();
    }
    void Update() override {
        // Many of these turn every frame: one turn about the vertical, on the transform found at wake-up.
        const float t = Time::time();
        const float yaw =
            swingDegrees > 0.0f ? swingDegrees * std::sin(swingSpeed * t) : degreesPerSecond * t;
        transform_->SetLocalRotation(Quaternion::AngleAxis(phase + yaw, Vector3::up()));
        if (bobHeight != 0.0f)
            transform_->SetLocalPosition(basePosition_ +
                                         Vector3(0.0f, bobHeight * std::sin(bobSpeed * t), 0.0f));
    }

private:
    Transform* transform_ = nullptr;  // its own object's, which it never leaves
    Vector3 basePosition_;
};

}  // namespace bexo
